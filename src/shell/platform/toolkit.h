// The form toolkit the shell is written against: forms, a tool strip with
// drop-down menus, labels and buttons. This file is the model only (texts,
// positions, colours, events); platform/ui.cpp draws it with Dear ImGui and
// turns mouse clicks into the events below.
//
// Events are never raised while the interface is being drawn: a click is
// queued and raised afterwards by Platform::DispatchPending, which the shell
// calls from its event step, so handlers always run between two frames.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

struct Color {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Color&, const Color&) = default;
};

namespace Colors {
inline constexpr Color CornflowerBlue{100, 149, 237, 255};
inline constexpr Color LightSkyBlue{135, 206, 250, 255};
inline constexpr Color White{255, 255, 255, 255};
inline constexpr Color MenuHighlight{0, 120, 215, 255};  // SystemColors.MenuHighlight
inline constexpr Color FormTeal{0, 72, 72, 255};          // the main form's background
}  // namespace Colors

struct Rect {
    int32_t x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

class ToolStripItem;
using ItemHandler = std::function<void(ToolStripItem& clicked)>;

// An item of a tool strip or of a drop-down menu. An item with drop-down items
// is a menu; its own entry can be clicked as well (DropDownItemClicked of the
// menu that holds it is raised for it).
class ToolStripItem {
public:
    explicit ToolStripItem(std::string text, bool isButton = false);

    std::string text;
    bool isButton;
    // No colour until a handler sets one: the entry is drawn in the menu's own.
    std::optional<Color> backColor;
    // Where the item was last drawn, in window pixels (empty while not shown).
    Rect bounds;

    ToolStripItem* Add(std::unique_ptr<ToolStripItem> item);
    ToolStripItem* Add(const std::string& text);
    // Removes the drop-down items from position `count` on (none queued for a click may go).
    void Truncate(size_t count);
    const std::vector<std::unique_ptr<ToolStripItem>>& DropDownItems() const { return items_; }
    ToolStripItem* At(size_t i) const { return i < items_.size() ? items_[i].get() : nullptr; }
    // Position of `item` among this menu's drop-down items, -1 if not one of them.
    int IndexOf(const ToolStripItem* item) const;
    ToolStripItem* Owner() const { return owner_; }
    bool HasDropDown() const { return !items_.empty(); }

    // Raised with the chosen entry when one of this menu's entries is clicked.
    ItemHandler dropDownItemClicked;

private:
    std::vector<std::unique_ptr<ToolStripItem>> items_;
    ToolStripItem* owner_ = nullptr;
};

class ToolStrip {
public:
    Color backColor = Colors::White;
    bool autoSize = true;
    int32_t height = 25;

    ToolStripItem* Add(std::unique_ptr<ToolStripItem> item);
    const std::vector<std::unique_ptr<ToolStripItem>>& Items() const { return items_; }
    ToolStripItem* At(size_t i) const { return i < items_.size() ? items_[i].get() : nullptr; }
    int IndexOf(const ToolStripItem* item) const;

    // Raised with the clicked item for a click on an item of the strip itself.
    ItemHandler itemClicked;

    // A click as the user makes it: on the strip itself, or on an entry of a
    // drop-down (raised on the menu that holds it).
    void Click(ToolStripItem& item);

private:
    std::vector<std::unique_ptr<ToolStripItem>> items_;
};

struct Font {
    std::string family;
    float points = 12.0f;
    friend bool operator==(const Font&, const Font&) = default;
};

enum class Align { TopLeft, BottomLeft };

struct Label {
    std::string text;
    int32_t left = 0, top = 0, width = 100, height = 23;
    Align align = Align::TopLeft;
    std::optional<Font> font;  // none: the form's
    bool visible = true;
    void Show() { visible = true; }
    void Hide() { visible = false; }
};

struct Button {
    std::string text;
    std::string name;
    int32_t left = 0, top = 0;
    bool autoSize = true;
    Color backColor = Colors::White;
    std::function<void(Button& sender)> click;
    Rect bounds;  // where it was last drawn, in window pixels
};

// A form: a top-level window with a caption, outer size, colour and controls.
// Disposed forms are gone for good; a new one must be built.
class Form {
public:
    Form();
    std::string text = "QUILLMOTH";
    int32_t width = 512, height = 480;  // outer size
    Color backColor = Colors::MenuHighlight;
    Font font{"Calibri", 12.0f};
    bool fixedDialog = false, maximizeBox = true, minimizeBox = true;
    bool visible = false;

    std::vector<std::unique_ptr<Label>> labels;
    std::vector<std::unique_ptr<Button>> buttons;
    Label* AddLabel(std::unique_ptr<Label> label);
    Button* AddButton(std::unique_ptr<Button> button);

    std::function<void()> formClosing;
    void Show() { visible = true; }
    // The close box: raises FormClosing, then disposes the form.
    void Close();
    bool IsDisposed() const { return disposed_; }

private:
    bool disposed_ = false;
};

// A window of settings in tabs: each tab a column of rows, a row a check box
// (no choices) or a list of choices. `get` gives the state to show (0/1, or
// the choice's index), `set` is raised with the new one, between frames.
struct SettingRow {
    std::string text;
    std::vector<std::string> choices;
    std::function<int()> get;
    std::function<void(int)> set;
    Rect bounds;  // its box where it was last drawn, in window pixels
};
struct SettingsTab {
    std::string name;
    std::vector<SettingRow> rows;
};
struct TabbedForm {
    std::string text;
    int32_t width = 380, height = 300;  // outer size
    bool visible = false;
    std::vector<SettingsTab> tabs;
    // The row by tab and text, or null.
    SettingRow* Row(const std::string& tab, const std::string& row);
};

// Runs every click queued while the interface was drawn (see above).
void QueueClick(std::function<void()> raise);
void DispatchPending();
size_t PendingCount();
void DiscardPending();

}  // namespace Platform
