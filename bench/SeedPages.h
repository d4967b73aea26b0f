// The analysis of small pages, the pages the fuzz targets start from (fuzz/corpus/): how many
// such pages one analysis gets through in a second bounds how fast the fuzzer can go.
#pragma once

namespace velmora::bench {

// Registers "AnalyzePage/SeedPages": every seed page analysed into a store in memory per
// iteration, reported as pages per second. Returns false when the seeds cannot be read.
bool RegisterSeedPages();

}  // namespace velmora::bench
