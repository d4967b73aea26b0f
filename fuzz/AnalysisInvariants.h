// The invariants of one page analysis and its work files, checked on any page text: the fuzz
// targets fuzz_analyze_page, fuzz_loaded_pictures and fuzz_late_pictures call these after every
// input, and a test can call them on pages of its own. The views of the source have checks of their
// own (SourceViewInvariants.h).
#pragma once

#include <string>

namespace velmora {

// Runs AnalyzePage on the body HTML with the given page URL, twice, each time into a fresh store
// of work files in memory (the first made as the browser makes it at start, the second empty),
// and checks what the analysis must always guarantee:
//  - no work file failed, and the store holds exactly the six work files afterwards;
//  - in each list pair, Links and frmList have the same length and no name repeats;
//  - every recorded URL is absolute (it starts with a scheme);
//  - the scratch files (checkImages.txt, checkImagesClean.txt, browser.txt, images.htm) hold
//    exactly CR LF after the analysis;
//  - every work file ends with CR LF and is valid UTF-8 without NUL bytes;
//  - source.htm and imagepage.html hold no markup but their own links, images and line breaks:
//    no "<script", and every href='...' or src='...' value is a linkable URL (never a
//    javascript: one) that belongs to a recorded name or image;
//  - source.htm with its links taken out is exactly the page text escaped for display;
//  - imagepage.html has one entry per shown image, in list order, each captioned with its URL,
//    then the census's further pictures, each once, captioned with what is known of them;
//  - each census picture's alt text, title and caption is one line of at most kMostPageWords
//    bytes; the page's licence is "" or an address the pages may link to;
//  - both runs give the same lists and byte-identical work files.
// Returns an empty string when all hold, else a message naming the first one broken.
std::string CheckAnalysisInvariants(const std::string& bodyHtml, const std::string& pageUrl);

// Analyses the page, then again with the pictures an engine could have loaded for it (made from
// the first analysis: its pictures at their own URL, after a redirect, at another size, twice,
// and pictures of every kind only the engine names), and checks that the second analysis keeps
// every invariant of the work files above, that the lists, source.htm and pair 1's part of the
// gallery stay as they were, and that the census keeps its pictures and names every loaded one.
// Returns an empty string when all hold, else a message naming the first one broken.
std::string CheckLoadedPictureInvariants(const std::string& bodyHtml, const std::string& pageUrl);

// Analyses the page, then gives it the same pictures as arriving after the analysis, in two
// parts, and checks that the last version has taken in every one, that it keeps every invariant
// of the work files above (source.htm still linking the first census's names), and that the
// lists, source.htm's text and pair 1's part of the gallery stay as they were while the census
// keeps its pictures and names every one that arrived.
// Returns an empty string when all hold, else a message naming the first one broken.
std::string CheckLatePictureInvariants(const std::string& bodyHtml, const std::string& pageUrl);

}  // namespace velmora
