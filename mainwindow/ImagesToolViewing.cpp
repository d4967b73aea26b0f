// The Images tool's ways to one picture: shown selected in the grid (a link's address, the
// Source Code tab's), or large in the viewer in the grid's place.
#include <gtkmm/window.h>

#include "analysis/ImageCensus.h"
#include "mainwindow/ImagesTool.h"

namespace velmora {

void ImagesTool::ShowEntry(std::size_t entry) {
  if (grid.PositionOf(entry)) return;
  ClearFilter();
  const CensusImage& picture = Entries()[entry].picture;
  Report("The filter hid " + (picture.name.empty() ? picture.url : picture.name) +
         ": all pictures are shown again");
}

bool ImagesTool::ShowPicture(const std::string& url) {
  const std::optional<std::size_t> entry = EntryWithAddress(Entries(), url);
  if (!entry) {
    const std::string name = ImageFileName(url);
    Report("The Images tab has no picture at " + (name.empty() ? url : name));
    return false;
  }
  ShowEntry(*entry);
  if (viewing_) CloseViewer(*entry);
  SetView(View::Grid);
  if (const std::optional<std::size_t> position = grid.PositionOf(*entry)) grid.Reveal(*position);
  return true;
}

void ImagesTool::ViewPicture(std::size_t entry) {
  if (entry >= Entries().size()) return;
  ShowEntry(entry);
  const std::optional<std::size_t> position = grid.PositionOf(entry);
  if (!position) return;
  viewing_ = true;
  SetView(View::Grid);
  viewer.Show(Entries(), shown_, *position, page_->snapshot->locationUrl, page_->licence);
  ShowView(false);
  viewer.area.grab_focus();
}

bool ImagesTool::ViewPictureAt(const std::string& url) {
  const std::optional<std::size_t> entry = EntryWithAddress(Entries(), url);
  if (!entry) return ShowPicture(url);
  ViewPicture(*entry);
  return true;
}

void ImagesTool::ViewerFollows(bool byUser) {
  // The viewer goes through the grid's set: it follows the new one, or gives way to the grid
  // when the picture it shows is left out.
  if (viewer.Follow(Entries(), shown_)) return;
  if (byUser && viewer.ShownCount() > 0) {
    const CensusImage& picture = viewer.ShownEntry().picture;
    Report("The filter hides " + (picture.name.empty() ? picture.url : picture.name));
  }
  CloseViewer(std::nullopt);
}

void ImagesTool::CloseViewer(std::optional<std::size_t> entry) {
  // The focus goes over to the grid from the viewer only: a filter typed while the viewer shows
  // a picture keeps the focus in its box.
  const auto* window = dynamic_cast<const Gtk::Window*>(viewer.get_toplevel());
  const Gtk::Widget* focus = window != nullptr ? window->get_focus() : nullptr;
  const bool fromViewer = focus == nullptr || focus->is_ancestor(viewer);
  viewing_ = false;
  viewer.Stop();
  ShowView(false);
  if (const std::optional<std::size_t> position = entry ? grid.PositionOf(*entry) : std::nullopt)
    grid.Reveal(*position);
  if (fromViewer) grid.icons.grab_focus();
}

}  // namespace velmora
