/*
 * Shows one picture of a set at a time and keeps it sharp as it is zoomed. Show or Follow take the
 * grid's set; MoveTo clears the view state and calls Load, which takes a data URI's bytes directly
 * or asks the engine for each of the picture's addresses in turn; Decode hands the bytes to a
 * background decoder at the size WantedBox gives; Decoded keeps the result and starts a moving
 * picture. Stop raises generation_, so answers still on their way for an older picture are
 * dropped, and self_ gives each callback a weak pointer that fails once the viewer is gone.
 * Zooming, panning and resizing call ClampPan and DecodeIfBlurred, and OnDraw paints with Scale()
 * and the pan.
 */
#include "mainwindow/PictureViewer.h"

#include <gdk/gdkkeysyms.h>
#include <gdkmm/general.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "analysis/PictureAbout.h"
#include "analysis/PictureCaptions.h"
#include "common/KeptFiles.h"
#include "hosted/PictureFacts.h"

namespace velmora {

namespace {

// A moving picture's frame shows at least this long, as browsers do for a delay of 0.
constexpr int kShortestFrameMs = 20;
// Zooming decodes again once the wheel rests this long.
constexpr unsigned kRedecodeMs = 120;

// The keyvals are compared exactly, so each case or keypad form a caller wants must be listed.
bool IsKey(guint keyval, std::initializer_list<guint> keys) {
  return std::find(keys.begin(), keys.end(), keyval) != keys.end();
}

}  // namespace

// self_ is the only strong owner of the pointer to this; callbacks keep weak copies, and those
// stop locking once the destructor resets it.
PictureViewer::PictureViewer(BrowserControl& page)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0),
      page_(page),
      self_(std::make_shared<PictureViewer*>(this)) {
  // Focus lets the area receive key presses; OnPress grabs it on any click.
  area.set_can_focus(true);
  // Motion is asked for only while button 1 is held, which is all that dragging needs.
  area.add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK | Gdk::BUTTON_PRESS_MASK |
                  Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK);
  area.get_style_context()->add_class("picture-viewer");
  atk_object_set_role(gtk_widget_get_accessible(GTK_WIDGET(area.gobj())), ATK_ROLE_IMAGE);
  pack_start(area, Gtk::PACK_EXPAND_WIDGET);
  pack_start(facts, Gtk::PACK_SHRINK);
  area.signal_draw().connect(sigc::mem_fun(*this, &PictureViewer::OnDraw));
  area.signal_scroll_event().connect(sigc::mem_fun(*this, &PictureViewer::OnScroll));
  area.signal_button_press_event().connect(sigc::mem_fun(*this, &PictureViewer::OnPress));
  area.signal_button_release_event().connect([this](GdkEventButton*) {
    dragging_ = false;
    return true;
  });
  area.signal_motion_notify_event().connect(sigc::mem_fun(*this, &PictureViewer::OnMotion));
  // Connected before the default handler, so a key that HandleKey takes (returns true) goes no
  // further.
  area.signal_key_press_event().connect(
      [this](GdkEventKey* event) { return HandleKey(event->keyval, event->state); }, false);
  // A new size changes how far the picture can pan, and a larger area may need a sharper decode.
  area.signal_size_allocate().connect([this](Gtk::Allocation&) {
    ClampPan();
    DecodeIfBlurred();
  });
  // A moving picture moves only while it can be seen.
  area.signal_unmap().connect([this] { StopMoving(); });
  // Mapping restarts the animation only if one is decoded and no iterator is running; StartMoving
  // begins again from its first frame.
  area.signal_map().connect([this] {
    if (decoded_.animation && iter_ == nullptr) StartMoving();
  });
  area.show();
  facts.show();
}

PictureViewer::~PictureViewer() {
  // self_ is reset before Stop, so a decode answer or idle callback that runs later finds no
  // viewer.
  self_.reset();
  Stop();
}

void PictureViewer::Show(const std::vector<PictureEntry>& entries,
                         const std::vector<std::size_t>& shown, std::size_t position,
                         std::string pageUrl, std::string pageLicence) {
  entries_.clear();
  shown_.clear();
  // Positions out of range are skipped; entries_ holds copies and shown_ keeps their original
  // indices side by side for Entry(). Example: shown {4, 9, 2} with 5 entries gives shown_ {4, 2},
  // and position 3 clamps to 1.
  for (std::size_t entry : shown) {
    if (entry >= entries.size()) continue;
    entries_.push_back(entries[entry]);
    shown_.push_back(entry);
  }
  pageUrl_ = std::move(pageUrl);
  pageLicence_ = std::move(pageLicence);
  position_ = std::min(position, entries_.empty() ? 0 : entries_.size() - 1);
  // With an empty set nothing is loaded.
  if (entries_.empty()) return;
  MoveTo(position_);
}

bool PictureViewer::Follow(const std::vector<PictureEntry>& entries,
                           const std::vector<std::size_t>& shown) {
  if (entries_.empty()) return false;
  const std::string& url = entries_[position_].picture.url;
  std::vector<PictureEntry> followed;
  std::vector<std::size_t> followedShown;
  std::optional<std::size_t> at;
  for (std::size_t entry : shown) {
    if (entry >= entries.size()) continue;
    // The picture shown is found by its URL; if several entries share that URL, the first is
    // taken.
    if (!at && entries[entry].picture.url == url) at = followed.size();
    followed.push_back(entries[entry]);
    followedShown.push_back(entry);
  }
  // Returns before any member is assigned, so a failed follow leaves the viewer as it was.
  if (!at) return false;
  // The pane is made again only for facts that changed: a walk asks many times.
  const bool sameFacts = FactsAbout(entries_[position_], pageUrl_, pageLicence_) ==
                         FactsAbout(followed[*at], pageUrl_, pageLicence_);
  // Neither the generation nor the decode is touched, so the picture on screen keeps showing.
  entries_ = std::move(followed);
  shown_ = std::move(followedShown);
  position_ = *at;
  if (!sameFacts) ShowFacts();
  return true;
}

void PictureViewer::ShowFacts() {
  // Needs a non-empty set; every caller has checked this already.
  const PictureEntry& shown = entries_[position_];
  facts.Show(shown, pageUrl_, pageLicence_);
  // A screen reader names the picture shown as the grid names it.
  AtkObject* spoken = gtk_widget_get_accessible(GTK_WIDGET(area.gobj()));
  atk_object_set_name(spoken, ShownName(shown.picture).c_str());
  atk_object_set_description(spoken, SpokenDescription(shown, false).c_str());
}

void PictureViewer::Stop() {
  // Callbacks captured the old generation and return early once it no longer matches.
  ++generation_;
  if (cancelDecode_) cancelDecode_();
  cancelDecode_ = nullptr;
  decoding_ = false;
  redecode_.disconnect();
  StopMoving();
}

void PictureViewer::MoveTo(std::size_t position) {
  if (entries_.empty()) return;
  // Stop comes first so that nothing pending for the old picture writes into the state reset
  // below.
  Stop();
  position_ = std::min(position, entries_.size() - 1);
  fitted_ = true;
  panX_ = panY_ = 0;
  bytes_.reset();
  decoded_ = {};
  frameShown_ = false;
  message_.clear();
  ShowFacts();
  // Until the decode comes back, the draw shows only the background.
  area.queue_draw();
  Load();
}

// ---- The bytes and their decoding --------------------------------------------------------------

void PictureViewer::Load() {
  const CensusImage& picture = entries_[position_].picture;
  if (std::optional<DataUri> data = DecodeDataUri(picture.url)) {
    bytes_ = TakeBytes(std::move(data->bytes));
    Decode();
    return;
  }
  // Its own address first, then the other forms the page gives it in.
  auto forms = std::make_shared<std::vector<std::string>>();
  forms->push_back(picture.url);
  for (const PictureVariant& other : entries_[position_].others) forms->push_back(other.url);
  AskForBytes(std::move(forms), 0);
}

void PictureViewer::AskForBytes(std::shared_ptr<const std::vector<std::string>> forms,
                                std::size_t at) {
  const std::string& url = (*forms)[at];
  page_.HeldBytes(url, [this, self = std::weak_ptr<PictureViewer*>(self_), generation = generation_,
                        forms = std::move(forms), at](const BrowserControl::Bytes& bytes) {
    // The bytes are dropped if the viewer is gone or another picture was chosen meanwhile. Empty
    // bytes move on to the next address: with three addresses, 0 then 1 then 2 are tried before
    // the message.
    if (!self.lock() || generation != generation_) return;
    if (bytes) {
      bytes_ = bytes;
      Decode();
    } else if (at + 1 < forms->size()) {
      AskForBytes(forms, at + 1);
    } else {
      Say("The picture's bytes are no longer at hand; reload the page to see it");
    }
  });
}

// When fitted, the box is the space to fill; when zoomed, it is the picture's size at the scale,
// bounded.
void PictureViewer::WantedBox(int& width, int& height) const {
  width = area.get_allocated_width();
  height = area.get_allocated_height();
  // Before the area has a size of its own: what the viewer is asked to fill, else the screen.
  if (width <= 1 || height <= 1) {
    get_size_request(width, height);
    // The size request covers the whole box, and the facts pane takes kWidth of it.
    width -= PictureFactsPane::kWidth;
  }
  if (width <= 1 || height <= 1) {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (monitor == nullptr && display != nullptr) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle screen{0, 0, 1920, 1080};
    if (monitor != nullptr) gdk_monitor_get_geometry(monitor, &screen);
    width = screen.width;
    height = screen.height;
  }
  // Example: a 1000×800 bitmap at scale 2 asks for 2000×1600, then is capped to 1000×800. A
  // 5000×5000 SVG (25M pixels) shrinks by sqrt(16777216/25000000) = 0.8192 to 4096×4096.
  if (fitted_ || decoded_.width <= 0) return;
  const double scale = Scale();
  width = static_cast<int>(std::ceil(decoded_.width * scale));
  height = static_cast<int>(std::ceil(decoded_.height * scale));
  if (decoded_.scalable) {
    const double pixels = static_cast<double>(width) * height;
    if (pixels > static_cast<double>(kMaxRedrawnPixels)) {
      const double shrink = std::sqrt(static_cast<double>(kMaxRedrawnPixels) / pixels);
      width = static_cast<int>(width * shrink);
      height = static_cast<int>(height * shrink);
    }
  } else {
    width = std::min(width, decoded_.width);
    height = std::min(height, decoded_.height);
  }
}

void PictureViewer::Decode() {
  if (!bytes_) return;
  // Only the newest decode is wanted, so a running one is cancelled.
  if (cancelDecode_) cancelDecode_();
  int width = 0;
  int height = 0;
  WantedBox(width, height);
  decoding_ = true;
  // Kept so DecodeIfBlurred compares against a decode still under way, not only against a finished
  // one.
  decodingWidth_ = width;
  cancelDecode_ = DecodePictureLater(bytes_, width, height,
                                     [this, self = std::weak_ptr<PictureViewer*>(self_),
                                      generation = generation_](DecodedPicture picture) {
                                       if (!self.lock() || generation != generation_) return;
                                       cancelDecode_ = nullptr;
                                       decoding_ = false;
                                       Decoded(std::move(picture));
                                     });
}

void PictureViewer::DecodeIfBlurred() {
  // Only a decoded still picture that is not moving, and only while the viewer is visible.
  if (!bytes_ || !decoded_.still || decoded_.animation || !get_visible()) return;
  int width = 0;
  int height = 0;
  WantedBox(width, height);
  const int have = decoding_ ? decodingWidth_ : DecodedWidth();
  // Example: a picture decoded 800 wide, zoomed to want 1250, is decoded again; wanting 700 does
  // nothing.
  if (width <= have) return;
  // Each new zoom step pushes the single timer back, so the decode runs once the wheel has rested
  // kRedecodeMs; returning false makes it fire once.
  redecode_.disconnect();
  redecode_ = Glib::signal_timeout().connect(
      [this] {
        Decode();
        return false;
      },
      kRedecodeMs);
}

void PictureViewer::Decoded(DecodedPicture picture) {
  // first is true right after MoveTo cleared decoded_; only then is the pan clamped, since before
  // that the picture's size was not known.
  const bool first = !decoded_.still;
  StopMoving();
  decoded_ = std::move(picture);
  if (!decoded_.still) {
    // A reported width means the decoder knew the size but gave no still.
    Say(decoded_.width > 0 ? "This picture is too large to show"
                           : "These bytes are no picture that can be shown");
    return;
  }
  message_.clear();
  // Reset so FrameDrawn is emitted again for this decode's first drawn frame.
  frameShown_ = false;
  if (decoded_.animation && area.get_mapped()) StartMoving();
  if (first) ClampPan();
  area.queue_draw();
  // A picture first decoded at the screen's size may want the area's.
  DecodeIfBlurred();
}

void PictureViewer::Say(std::string message) {
  message_ = std::move(message);
  area.queue_draw();
}

// ---- Moving pictures ---------------------------------------------------------------------------

void PictureViewer::StartMoving() {
  // framesShown_ counts the first frame, shown as soon as the iterator exists.
  iter_ = gdk_pixbuf_animation_get_iter(decoded_.animation->gobj(), nullptr);
  framesShown_ = 1;
  NextFrame();
}

void PictureViewer::StopMoving() {
  frameTimer_.disconnect();
  if (iter_ != nullptr) g_object_unref(iter_);
  iter_ = nullptr;
  framesShown_ = 0;
}

void PictureViewer::NextFrame() {
  const int delay = gdk_pixbuf_animation_iter_get_delay_time(iter_);
  // A negative delay from gdk-pixbuf means this frame stays for good.
  if (delay < 0) return;  // the last frame stays
  // Each timeout runs once and schedules the next, so every frame's own delay is read afresh;
  // advance returns true only when the frame changed.
  frameTimer_ = Glib::signal_timeout().connect(
      [this] {
        if (iter_ != nullptr && gdk_pixbuf_animation_iter_advance(iter_, nullptr)) {
          ++framesShown_;
          area.queue_draw();
        }
        if (iter_ != nullptr) NextFrame();
        return false;
      },
      static_cast<unsigned>(std::max(delay, kShortestFrameMs)));
}

// ---- Scale and place ---------------------------------------------------------------------------

int PictureViewer::DecodedWidth() const {
  return decoded_.still ? decoded_.still->get_width() : 0;
}

int PictureViewer::DecodedHeight() const {
  return decoded_.still ? decoded_.still->get_height() : 0;
}

double PictureViewer::FitScale() const {
  const int width = area.get_allocated_width();
  const int height = area.get_allocated_height();
  // Example: an 800×600 area and a 1600×900 picture give min(0.5, 0.667) = 0.5; a 400×300 bitmap
  // gives 2, capped to 1. Before sizes are known the result is 1.
  if (decoded_.width <= 0 || decoded_.height <= 0 || width <= 1 || height <= 1) return 1;
  const double fit = std::min(static_cast<double>(width) / decoded_.width,
                              static_cast<double>(height) / decoded_.height);
  // A small picture shows at its own size; a drawing fills the area.
  return decoded_.scalable ? fit : std::min(fit, 1.0);
}

double PictureViewer::Scale() const {
  return fitted_ ? FitScale() : scale_;
}

void PictureViewer::Fit() {
  fitted_ = true;
  panX_ = panY_ = 0;
  redecode_.disconnect();
  area.queue_draw();
}

void PictureViewer::SetScale(double scale) {
  // Given as a factor of the current scale, so ZoomBy's clamping and anchor rules hold here too.
  ZoomBy(scale / Scale(), area.get_allocated_width() / 2.0, area.get_allocated_height() / 2.0);
}

void PictureViewer::ZoomBy(double factor, double x, double y) {
  const double before = Scale();
  // The factor is clamped here, so the pan below uses the scale actually reached.
  const double after = std::clamp(before * factor, kMinScale, kMaxScale);
  // The point under (x, y) stays there: it is (x - centre - pan) / scale from the picture's
  // centre.
  const double centreX = area.get_allocated_width() / 2.0;
  const double centreY = area.get_allocated_height() / 2.0;
  // Example: area 800 wide (centre 400), pan 0, x = 600, scale 1 to 2: panX = 200 − 200 × 2 =
  // −200, and the picture point 200 right of its centre, now 400 right, stays under x.
  panX_ = x - centreX - (x - centreX - panX_) * after / before;
  panY_ = y - centreY - (y - centreY - panY_) * after / before;
  fitted_ = false;
  scale_ = after;
  ClampPan();
  area.queue_draw();
  DecodeIfBlurred();
}

void PictureViewer::PanBy(double dx, double dy) {
  panX_ += dx;
  panY_ += dy;
  ClampPan();
  area.queue_draw();
}

void PictureViewer::ClampPan() {
  const double scale = Scale();
  // Spare is half the overflow; a picture narrower than the area gets 0 and stays centred.
  // Example: 2000 wide at scale 1 in an 800 area pans ±600.
  const double spareX = std::max(0.0, (decoded_.width * scale - area.get_allocated_width()) / 2);
  const double spareY = std::max(0.0, (decoded_.height * scale - area.get_allocated_height()) / 2);
  panX_ = std::clamp(panX_, -spareX, spareX);
  panY_ = std::clamp(panY_, -spareY, spareY);
}

// ---- Drawing and input -------------------------------------------------------------------------

bool PictureViewer::OnDraw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int width = area.get_allocated_width();
  const int height = area.get_allocated_height();
  cr->set_source_rgb(0.13, 0.13, 0.13);
  cr->paint();
  // A running animation's current frame wins over the still.
  GdkPixbuf* frame = iter_ != nullptr ? gdk_pixbuf_animation_iter_get_pixbuf(iter_)
                     : decoded_.still ? decoded_.still->gobj()
                                      : nullptr;
  if (frame == nullptr) {
    if (!message_.empty()) {
      auto layout = area.create_pango_layout(message_);
      int textWidth = 0;
      int textHeight = 0;
      layout->get_pixel_size(textWidth, textHeight);
      cr->set_source_rgb(0.9, 0.9, 0.9);
      cr->move_to((width - textWidth) / 2.0, (height - textHeight) / 2.0);
      layout->show_in_cairo_context(cr);
    }
    return true;
  }
  const double scale = Scale();
  const double shownWidth = decoded_.width * scale;
  const double shownHeight = decoded_.height * scale;
  // Rounded to whole pixels so the picture's edge stays sharp.
  const double left = std::round((width - shownWidth) / 2 + panX_);
  const double top = std::round((height - shownHeight) / 2 + panY_);
  cr->save();
  cr->translate(left, top);
  // The frame may have been decoded smaller than shown; this stretches its pixels over the shown
  // size.
  cr->scale(shownWidth / gdk_pixbuf_get_width(frame), shownHeight / gdk_pixbuf_get_height(frame));
  gdk_cairo_set_source_pixbuf(cr->cobj(), frame, 0, 0);
  // Enlarged past its pixels, a picture shows them as squares.
  const bool enlarged = shownWidth > gdk_pixbuf_get_width(frame) * 2.0;
  cairo_pattern_set_filter(cairo_get_source(cr->cobj()),
                           enlarged ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cr->paint();
  cr->restore();
  // Fires once per MoveTo or decode. The signal goes out from idle, after this draw, and only if
  // the viewer still exists.
  if (!frameShown_) {
    frameShown_ = true;
    // Told once the frame is on screen.
    Glib::signal_idle().connect_once([self = std::weak_ptr<PictureViewer*>(self_)] {
      if (const auto viewer = self.lock()) (*viewer)->FrameDrawn.emit();
    });
  }
  return true;
}

bool PictureViewer::OnScroll(GdkEventScroll* event) {
  double dy = 0;
  if (event->direction == GDK_SCROLL_UP) dy = -1;
  if (event->direction == GDK_SCROLL_DOWN) dy = 1;
  // A horizontal scroll leaves dy at 0 and is still taken. Up (dy = −1) zooms in by kZoomStep to
  // the power 1.
  if (event->direction == GDK_SCROLL_SMOOTH) dy = event->delta_y;
  if (dy == 0) return true;
  ZoomBy(std::pow(kZoomStep, -dy), event->x, event->y);
  return true;
}

bool PictureViewer::OnPress(GdkEventButton* event) {
  area.grab_focus();
  // Focus is taken for any button, but only the primary one is handled.
  if (event->button != GDK_BUTTON_PRIMARY) return false;
  // The press before a double press has already set dragging_; 1 / Scale() brings the scale to
  // exactly 1.
  if (event->type == GDK_2BUTTON_PRESS) {
    // A double click goes between fitted and 1:1 about the point clicked.
    if (fitted_) {
      ZoomBy(1 / Scale(), event->x, event->y);
    } else {
      Fit();
    }
    return true;
  }
  dragging_ = true;
  dragX_ = event->x;
  dragY_ = event->y;
  return true;
}

bool PictureViewer::OnMotion(GdkEventMotion* event) {
  // Moves are relative to the last event, so each one pans by its own step.
  if (!dragging_) return false;
  PanBy(event->x - dragX_, event->y - dragY_);
  dragX_ = event->x;
  dragY_ = event->y;
  return true;
}

bool PictureViewer::HandleKey(guint keyval, guint modifiers) {
  // Masking drops lock-style modifiers. Shift is allowed alongside Ctrl, as plus often needs
  // Shift.
  const guint mods = modifiers & gtk_accelerator_get_default_mod_mask();
  const bool ctrl = mods == GDK_CONTROL_MASK || mods == (GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  // With no pictures no key is taken.
  if (entries_.empty()) return false;
  if (keyval == GDK_KEY_Escape && mods == 0) {
    Closed.emit(Entry());
    return true;
  }
  if (IsKey(keyval, {GDK_KEY_Return, GDK_KEY_KP_Enter, GDK_KEY_ISO_Enter}) &&
      mods == GDK_CONTROL_MASK) {
    OpenAsked.emit(Entry());
    return true;
  }
  if (IsKey(keyval, {GDK_KEY_plus, GDK_KEY_equal, GDK_KEY_KP_Add}) &&
      (ctrl || mods == 0 || mods == GDK_SHIFT_MASK)) {
    ZoomBy(kZoomStep, area.get_allocated_width() / 2.0, area.get_allocated_height() / 2.0);
    return true;
  }
  if (IsKey(keyval, {GDK_KEY_minus, GDK_KEY_KP_Subtract}) && (ctrl || mods == 0)) {
    ZoomBy(1 / kZoomStep, area.get_allocated_width() / 2.0, area.get_allocated_height() / 2.0);
    return true;
  }
  // Past here only no modifier or Shift alone passes, so Ctrl with an arrow stays with the window.
  if (mods != 0 && mods != GDK_SHIFT_MASK) return false;
  if (IsKey(keyval, {GDK_KEY_1, GDK_KEY_KP_1})) {
    SetScale(1);
  } else if (IsKey(keyval, {GDK_KEY_0, GDK_KEY_KP_0, GDK_KEY_f, GDK_KEY_F})) {
    Fit();
  } else if (IsKey(keyval, {GDK_KEY_Left, GDK_KEY_KP_Left, GDK_KEY_Page_Up})) {
    // At either end the key is still taken, with no move.
    if (position_ > 0) MoveTo(position_ - 1);
  } else if (IsKey(keyval, {GDK_KEY_Right, GDK_KEY_KP_Right, GDK_KEY_Page_Down})) {
    if (position_ + 1 < entries_.size()) MoveTo(position_ + 1);
  } else if (IsKey(keyval, {GDK_KEY_Home, GDK_KEY_KP_Home})) {
    MoveTo(0);
  } else if (IsKey(keyval, {GDK_KEY_End, GDK_KEY_KP_End})) {
    MoveTo(entries_.size() - 1);
  } else {
    return false;
  }
  return true;
}

}  // namespace velmora
