// The invariants of one page analysis and its work files, checked on any page text: the fuzz
// target fuzz_analyze_page calls this after every input, and a test can call it on pages of its
// own. The views of the source have checks of their own (SourceViewInvariants.h).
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
//  - both runs give the same lists and byte-identical work files;
//  - with the pictures an engine could have loaded for the page, the lists, source.htm and pair
//    1's part of the gallery stay as they are, and the census names every loaded picture.
// Returns an empty string when all hold, else a message naming the first one broken.
std::string CheckAnalysisInvariants(const std::string& bodyHtml, const std::string& pageUrl);

}  // namespace velmora
