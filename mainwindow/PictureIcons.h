// The view of the Images grid's pictures, as a screen reader finds it too. GTK's own accessible
// for an icon view gives its items no name (only the first text line, through the text
// interface) and calls the view a layered pane; this one, made for the grid's view alone, calls
// the view a list box of several choices and each picture a list item (an image too) whose
// name is its file name and whose description says what it shows ("The tower, 800 × 1200,
// JPEG"). Items are described when a reader first asks for them, so a grid nobody listens to
// pays nothing.
#pragma once

#include <gtkmm/iconview.h>

#include <cstddef>
#include <functional>
#include <string>

namespace velmora {

class PictureIcons : public Gtk::IconView {
 public:
  // What a screen reader is told of one picture.
  struct Spoken {
    std::string name;
    std::string description;
  };

  // `label` names the whole view.
  explicit PictureIcons(std::string label);
  ~PictureIcons() override;
  PictureIcons(const PictureIcons&) = delete;
  PictureIcons& operator=(const PictureIcons&) = delete;

  // The name of the view, as a reader says it.
  const std::string& Label() const noexcept { return label_; }

  // The picture at a shown position; asked for once per picture and model.
  std::function<Spoken(std::size_t position)> describe;

 private:
  std::string label_;
};

}  // namespace velmora
