#include "mainwindow/PictureIcons.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <utility>

namespace velmora {

namespace {

// Where the view's C++ object is found from its widget.
constexpr const char* kViewKey = "velmora-picture-icons";

AtkObjectClass* parentClass = nullptr;

PictureIcons* ViewOf(AtkObject* accessible) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
  return widget == nullptr
             ? nullptr
             : static_cast<PictureIcons*>(g_object_get_data(G_OBJECT(widget), kViewKey));
}

void Initialize(AtkObject* accessible, gpointer data) {
  parentClass->initialize(accessible, data);
  atk_object_set_role(accessible, ATK_ROLE_LIST_BOX);
  if (const PictureIcons* view = ViewOf(accessible)) {
    atk_object_set_name(accessible, view->Label().c_str());
  }
}

AtkStateSet* RefStateSet(AtkObject* accessible) {
  AtkStateSet* states = parentClass->ref_state_set(accessible);
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
  if (states != nullptr && widget != nullptr &&
      gtk_icon_view_get_selection_mode(GTK_ICON_VIEW(widget)) == GTK_SELECTION_MULTIPLE) {
    atk_state_set_add_state(states, ATK_STATE_MULTISELECTABLE);
  }
  return states;
}

// GTK makes an item's accessible when it is first asked for, and makes new ones for a new model:
// a new one has no name yet and is told what its picture is.
AtkObject* RefChild(AtkObject* accessible, gint index) {
  AtkObject* item = parentClass->ref_child(accessible, index);
  PictureIcons* view = ViewOf(accessible);
  if (item == nullptr || index < 0 || view == nullptr || !view->describe) return item;
  const gchar* named = atk_object_get_name(item);
  if (named != nullptr && *named != '\0') return item;
  const PictureIcons::Spoken spoken = view->describe(static_cast<std::size_t>(index));
  atk_object_set_role(item, ATK_ROLE_LIST_ITEM);
  atk_object_set_name(item, spoken.name.c_str());
  atk_object_set_description(item, spoken.description.c_str());
  if (ATK_IS_IMAGE(item))
    atk_image_set_image_description(ATK_IMAGE(item), spoken.description.c_str());
  return item;
}

void ClassInit(gpointer klass, gpointer) {
  parentClass = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->initialize = Initialize;
  atk->ref_state_set = RefStateSet;
  atk->ref_child = RefChild;
}

GType AccessibleType() {
  static const GType type = [] {
    GTypeQuery parent{};
    g_type_query(GTK_TYPE_ICON_VIEW_ACCESSIBLE, &parent);
    return g_type_register_static_simple(GTK_TYPE_ICON_VIEW_ACCESSIBLE,
                                         "VelmoraPictureIconsAccessible", parent.class_size,
                                         ClassInit, parent.instance_size, nullptr, GTypeFlags{});
  }();
  return type;
}

}  // namespace

PictureIcons::PictureIcons(std::string label)
    // A type of its own, whose accessible type can be its own.
    : Glib::ObjectBase("VelmoraPictureIcons"), label_(std::move(label)) {
  g_object_set_data(G_OBJECT(gobj()), kViewKey, this);
  gtk_widget_class_set_accessible_type(GTK_WIDGET_GET_CLASS(gobj()), AccessibleType());
}

PictureIcons::~PictureIcons() {
  // A reader that asks while the widget is taken down finds no view to describe its items.
  if (gobj() != nullptr) g_object_set_data(G_OBJECT(gobj()), kViewKey, nullptr);
}

}  // namespace velmora
