/*
 * Builds the Images tool's walk row and runs one GalleryWalker per page shown. Walk makes the
 * walker through the factory on the first click for a page, connects its signals and widens it; a
 * later click widens the same walker. ShowProgress reflects the walker's state in the buttons, bar
 * and label. ShowPage discards the walker when another snapshot is shown, and the destructor
 * disconnects it before it goes.
 */
#include "mainwindow/WalkBar.h"

#include <string>
#include <utility>

namespace velmora {

namespace {

std::string Counted(std::size_t n, const char* one, const char* many) {
  // For example, Counted(1, "page", "pages") gives "1 page", and 0 gives "0 pages".
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// `page_` starts as a blank analysis so that Walk can read its snapshot before any ShowPage.
WalkBar::WalkBar(Factory factory) : factory_(std::move(factory)), page_(BlankAnalysis()) {
  cmdFullPictures.set_label("Full pictures");
  cmdFullPictures.set_tooltip_text(
      "Follow each thumbnail to its full picture: its file, or the page of the same site that "
      "shows it");
  cmdAllPages.set_label("All pages");
  cmdAllPages.set_tooltip_text(
      "Also take the gallery's next pages, as many in all as the number says");
  spnPages.set_range(1, 100);
  spnPages.set_increments(1, 10);
  spnPages.set_value(kDefaultPages);
  spnPages.set_width_chars(3);
  spnPages.set_tooltip_text("Gallery pages in all, this one included");
  cmdCancel.set_label("Cancel");
  cmdCancel.set_tooltip_text("Stop following pages; what was found stays");
  prgWalk.set_valign(Gtk::ALIGN_CENTER);
  lblWalk.set_has_frame(false);
  lblWalk.set_editable(false);
  lblWalk.set_can_focus(false);
  lblWalk.set_width_chars(30);
  lblWalk.get_style_context()->add_class("address-label");
  row.pack_start(cmdFullPictures, Gtk::PACK_SHRINK);
  row.pack_start(cmdAllPages, Gtk::PACK_SHRINK);
  row.pack_start(spnPages, Gtk::PACK_SHRINK);
  row.pack_start(prgWalk, Gtk::PACK_EXPAND_WIDGET);
  row.pack_start(lblWalk, Gtk::PACK_SHRINK);
  row.pack_start(cmdCancel, Gtk::PACK_SHRINK);
  row.show_all();
  // No-show-all keeps the bar, label and Cancel hidden when a parent calls show_all; Walk shows
  // them.
  prgWalk.set_no_show_all(true);
  cmdCancel.set_no_show_all(true);
  lblWalk.set_no_show_all(true);
  prgWalk.hide();
  lblWalk.hide();
  cmdCancel.hide();
  row.set_no_show_all(true);
  // Without a factory there is nothing to walk, so the row stays hidden.
  row.set_visible(static_cast<bool>(factory_));

  cmdFullPictures.signal_clicked().connect([this] { Walk(true, false); });
  cmdAllPages.signal_clicked().connect([this] { Walk(false, true); });
  cmdCancel.signal_clicked().connect([this] { Cancel(); });
}

WalkBar::~WalkBar() {
  // The walker is destroyed after this body runs. Clearing its slots first stops it from calling
  // into this bar while it goes.
  if (walker_) {
    walker_->Changed.clear();
    walker_->Finished.clear();
  }
}

void WalkBar::ShowPage(const SharedAnalysis& page) {
  // The same snapshot keeps its walk and pictures. A null page becomes the blank analysis.
  if (page && page_ && page->snapshot == page_->snapshot) return;
  page_ = page ? page : BlankAnalysis();
  if (!walker_) return;
  // Disconnects the walker's signals before destroying it. Buttons turned off during the walk are
  // re-enabled.
  walker_->Changed.clear();
  walker_->Finished.clear();
  walker_.reset();
  prgWalk.hide();
  lblWalk.hide();
  cmdCancel.hide();
  for (Gtk::Widget* widget :
       std::initializer_list<Gtk::Widget*>{&cmdFullPictures, &cmdAllPages, &spnPages}) {
    widget->set_sensitive(true);
  }
  // Listeners see Entries() turn null.
  Changed.emit();
}

const std::vector<PictureEntry>* WalkBar::Entries() const {
  return walker_ ? &walker_->Entries() : nullptr;
}

bool WalkBar::Walking() const {
  return walker_ && !walker_->Done();
}

void WalkBar::Walk(bool fullPictures, bool allPages) {
  if (!factory_ || Walking()) return;
  const std::string& address = page_->snapshot->locationUrl;
  // A prefix test: rfind at position 0 matches only at the start of the address.
  if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) {
    lblWalk.show();
    lblWalk.set_text("Only the pages of web sites are followed");
    return;
  }
  // Without "All pages", only one page is walked: the one shown.
  const WalkChoice choice{fullPictures, allPages ? spnPages.get_value_as_int() : 1, false};
  // The walker is made once per page; a later click reuses it, and Widen carries on from what it
  // has already loaded.
  if (!walker_) {
    walker_ = factory_(page_, choice);
    // The factory may give no walker; nothing is shown then.
    if (!walker_) return;
    walker_->Changed.connect([this] {
      ShowProgress();
      Changed.emit();
    });
    walker_->Finished.connect([this] {
      ShowProgress();
      Changed.emit();
    });
  }
  prgWalk.show();
  lblWalk.show();
  cmdCancel.show();
  Started.emit();
  // A walk of this page before goes on with more: nothing it loaded is loaded again.
  walker_->Widen(choice);
  ShowProgress();
  Changed.emit();
}

void WalkBar::Cancel() {
  if (Walking()) walker_->Cancel();
}

void WalkBar::ShowProgress() {
  if (!walker_) return;
  const PageWalk::Progress now = walker_->Now();
  const std::string pictures = Counted(now.pictures, "picture", "pictures");
  const bool done = walker_->Done();
  // The buttons and spin stay disabled until the walk is done.
  cmdFullPictures.set_sensitive(done);
  cmdAllPages.set_sensitive(done);
  spnPages.set_sensitive(done);
  if (done) {
    cmdCancel.hide();
    prgWalk.set_fraction(1);
    // For example, a walk cancelled after 3 pages with 12 pictures reads "Cancelled: 3 pages · 12
    // pictures".
    lblWalk.set_text((walker_->Cancelled() ? "Cancelled: " : "") +
                     Counted(static_cast<std::size_t>(now.pagesDone), "page", "pages") +
                     " \u00b7 " + pictures);
    return;
  }
  // For example, 2 done of 8 found gives 0.25. With none found yet, the fraction stays 0 instead
  // of dividing by zero.
  prgWalk.set_fraction(now.pagesFound > 0 ? static_cast<double>(now.pagesDone) / now.pagesFound
                                          : 0);
  lblWalk.set_text(std::to_string(now.pagesDone) + " of " +
                   Counted(static_cast<std::size_t>(now.pagesFound), "page", "pages") + " \u00b7 " +
                   pictures);
}

}  // namespace velmora
