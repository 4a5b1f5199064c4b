#include "shell/platform/toolkit.h"

#include <utility>

namespace Platform {

ToolStripItem::ToolStripItem(std::string text_, bool isButton_) : text(std::move(text_)), isButton(isButton_) {}

ToolStripItem* ToolStripItem::Add(std::unique_ptr<ToolStripItem> item) {
    item->owner_ = this;
    items_.push_back(std::move(item));
    return items_.back().get();
}

ToolStripItem* ToolStripItem::Add(const std::string& text_) { return Add(std::make_unique<ToolStripItem>(text_)); }

void ToolStripItem::Truncate(size_t count) {
    if (count < items_.size()) items_.resize(count);
}

int ToolStripItem::IndexOf(const ToolStripItem* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return int(i);
    return -1;
}

ToolStripItem* ToolStrip::Add(std::unique_ptr<ToolStripItem> item) {
    items_.push_back(std::move(item));
    return items_.back().get();
}

int ToolStrip::IndexOf(const ToolStripItem* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return int(i);
    return -1;
}

void ToolStrip::Click(ToolStripItem& item) {
    if (ToolStripItem* owner = item.Owner()) {
        if (owner->dropDownItemClicked) owner->dropDownItemClicked(item);
    } else if (IndexOf(&item) >= 0 && itemClicked) {
        itemClicked(item);
    }
}

Form::Form() = default;

Label* Form::AddLabel(std::unique_ptr<Label> label) {
    labels.push_back(std::move(label));
    return labels.back().get();
}

Button* Form::AddButton(std::unique_ptr<Button> button) {
    buttons.push_back(std::move(button));
    return buttons.back().get();
}

void Form::Close() {
    if (disposed_) return;
    if (formClosing) formClosing();
    visible = false;
    disposed_ = true;
}

namespace {
std::vector<std::function<void()>>& Pending() {
    static std::vector<std::function<void()>> pending;
    return pending;
}
}  // namespace

void QueueClick(std::function<void()> raise) { Pending().push_back(std::move(raise)); }

void DispatchPending() {
    // A handler may queue more (or open a dialog that draws): take the list first.
    std::vector<std::function<void()>> now;
    now.swap(Pending());
    for (auto& raise : now) raise();
}

size_t PendingCount() { return Pending().size(); }

void DiscardPending() { Pending().clear(); }

SettingRow* TabbedForm::Row(const std::string& tab, const std::string& row) {
    for (SettingsTab& t : tabs)
        if (t.name == tab)
            for (SettingRow& r : t.rows)
                if (r.text == row) return &r;
    return nullptr;
}

}  // namespace Platform
