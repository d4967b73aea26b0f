// The picture viewer of the Images tab: one picture large, in place of the grid, with the facts
// pane beside it. It shows the picture fitted to its area (never enlarged, but an SVG), or at a
// scale: 1 shows it 1:1, 0 or F fits it again, the wheel (with Ctrl too) and Ctrl+plus/minus
// zoom about the pointer, dragging pans. Left and Right (Home, End) go through the pictures the
// grid shows, in its order; Escape goes back to the grid (Closed), Ctrl+Return opens the picture
// in the Browser tab (OpenAsked).
//
// The bytes are those the engine holds (BrowserControl::HeldBytes, no second request), decoded on
// a worker thread (PictureDecoder) at the size shown: the area's, or the screen's before the area
// has one. Zooming past what was decoded decodes again at the new size, up to the picture's own
// size (an SVG is drawn again at any size, up to kMaxRedrawnPixels) and never beyond
// kMaxViewedPixels: a larger picture is shown 1:1 from that bounded scale, enlarged. A newer
// picture or size makes the answer for an older one ignored. A GIF or WebP that moves moves.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/PictureEntries.h"
#include "hosted/BrowserControl.h"
#include "hosted/PictureDecoder.h"
#include "mainwindow/PictureFactsPane.h"

namespace velmora {

class PictureViewer : public Gtk::Box {
 public:
  static constexpr double kMinScale = 1.0 / 64;
  static constexpr double kMaxScale = 32;
  static constexpr double kZoomStep = 1.25;
  // An SVG zoomed in is drawn again at most this large.
  static constexpr std::int64_t kMaxRedrawnPixels = 4096 * 4096;

  explicit PictureViewer(BrowserControl& page);
  ~PictureViewer() override;
  PictureViewer(const PictureViewer&) = delete;
  PictureViewer& operator=(const PictureViewer&) = delete;

  // Shows the entries `shown` of `entries` (the grid's set, in its order), from the one at
  // `position`, fitted; `pageUrl` and `pageLicence` are the page's, for the facts.
  void Show(const std::vector<PictureEntry>& entries, const std::vector<std::size_t>& shown,
            std::size_t position, std::string pageUrl, std::string pageLicence);
  // Takes the grid's new set (another filter or order, more pictures, newer facts) while the
  // picture shown stays as it is shown; false, and nothing changed, when the new set leaves the
  // picture shown out.
  bool Follow(const std::vector<PictureEntry>& entries, const std::vector<std::size_t>& shown);
  // Stops decoding and moving; the viewer is hidden.
  void Stop();
  // A key for the viewer; true when it took it.
  bool HandleKey(guint keyval, guint modifiers);

  // Moves to the picture at a position of the set (clamped).
  void MoveTo(std::size_t position);
  void Fit();
  // Shows the picture at `scale` shown pixels per pixel of its own, about the area's centre.
  void SetScale(double scale);
  // Zooms by `factor` about the point (x, y) of the area.
  void ZoomBy(double factor, double x, double y);
  void PanBy(double dx, double dy);

  std::size_t Position() const noexcept { return position_; }
  std::size_t ShownCount() const noexcept { return entries_.size(); }
  // The entry shown, of the entries last given to Show or Follow.
  std::size_t Entry() const { return shown_.at(position_); }
  // The picture shown; only while the set is not empty.
  const PictureEntry& ShownEntry() const { return entries_.at(position_); }
  bool Fitted() const noexcept { return fitted_; }
  // The scale the picture is drawn at now.
  double Scale() const;
  // Whether a frame of the picture at Position() is shown (decoded and drawn).
  bool ShowsFrame() const noexcept { return frameShown_; }
  // The size the picture shown was decoded at, and its own size as shown; 0 before.
  int DecodedWidth() const;
  int DecodedHeight() const;
  int PictureWidth() const noexcept { return decoded_.width; }
  int PictureHeight() const noexcept { return decoded_.height; }
  bool Moving() const noexcept { return iter_ != nullptr; }
  // The frames of a moving picture shown since it was shown.
  std::size_t FramesShown() const noexcept { return framesShown_; }
  // Why no picture shows ("" when one does or is coming).
  const std::string& Message() const noexcept { return message_; }

  // Escape: back to the grid, on this entry.
  sigc::signal<void(std::size_t entry)> Closed;
  // Ctrl+Return: the picture in the Browser tab.
  sigc::signal<void(std::size_t entry)> OpenAsked;
  // A frame of a newly decoded picture (or size) is drawn.
  sigc::signal<void()> FrameDrawn;

  Gtk::DrawingArea area;
  PictureFactsPane facts;

 private:
  // The facts of the picture shown, in the pane and to a screen reader.
  void ShowFacts();
  // Asks for the bytes of the picture shown and decodes them for the size shown.
  void Load();
  // Asks the engine for the bytes of the `at`-th of the picture's forms, then the next.
  void AskForBytes(std::shared_ptr<const std::vector<std::string>> forms, std::size_t at);
  void Decode();
  // Decodes again when the scale shows more than was decoded.
  void DecodeIfBlurred();
  void Decoded(DecodedPicture picture);
  void Say(std::string message);
  // The box the picture is decoded into: the size it is drawn at, or the area's when fitted.
  void WantedBox(int& width, int& height) const;
  double FitScale() const;
  // Keeps the pan within what the picture covers.
  void ClampPan();
  bool OnDraw(const Cairo::RefPtr<Cairo::Context>& cr);
  bool OnScroll(GdkEventScroll* event);
  bool OnPress(GdkEventButton* event);
  bool OnMotion(GdkEventMotion* event);
  void StartMoving();
  void StopMoving();
  void NextFrame();

  BrowserControl& page_;
  std::vector<PictureEntry> entries_;  // the set, in shown order
  std::vector<std::size_t> shown_;     // their entries
  std::size_t position_ = 0;
  std::string pageUrl_, pageLicence_;

  BrowserControl::Bytes bytes_;
  DecodedPicture decoded_;
  std::uint64_t generation_ = 0;  // of the picture shown; answers for another are ignored
  std::function<void()> cancelDecode_;
  bool decoding_ = false;
  int decodingWidth_ = 0;  // the box asked for
  bool frameShown_ = false;
  std::string message_;

  bool fitted_ = true;
  double scale_ = 1;
  double panX_ = 0, panY_ = 0;  // the picture's centre off the area's
  double dragX_ = 0, dragY_ = 0;
  bool dragging_ = false;

  GdkPixbufAnimationIter* iter_ = nullptr;
  sigc::connection frameTimer_, redecode_;
  std::size_t framesShown_ = 0;
  std::shared_ptr<PictureViewer*> self_;
};

}  // namespace velmora
