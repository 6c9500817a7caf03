// Bindings of the plain views and controls: views, labels, buttons, switches, text entries,
// images, pickers.

#include "platform/qt/accessibility.h"
#include "platform/qt/host_bindings.h"
#include "platform/qt/host_images.h"
#include "platform/qt/host_style.h"
#include "platform/qt/widgets/button_widget.h"
#include "platform/qt/widgets/image_widget.h"
#include "platform/qt/widgets/label_widget.h"
#include "platform/qt/widgets/picker_widget.h"
#include "platform/qt/widgets/switch_widget.h"
#include "platform/qt/widgets/text_area_widget.h"
#include "platform/qt/widgets/text_field_widget.h"

namespace platform::qt {
namespace {

// Model strings are UTF-8, and fromStdString reads them as such.
QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// A plain view shows nothing of its own but the background colour and corner rounding.
class ViewBinding : public BindingOf<ViewWidget> {
  public:
    void apply(ui::View& node) override { applyBackground(view(), node); }
};

class LabelBinding : public BindingOf<LabelWidget> {
  public:
    // Runs on each sync and restates every property from the node; the static_cast relies on
    // makeBinding pairing this binding only with Label nodes.
    void apply(ui::View& node) override {
        auto& label = static_cast<ui::Label&>(node);
        applyBackground(view(), label);
        view().setText(text(label.text()));
        view().setTextFont(
            style::font(label.fontSize(), label.isBold() ? QFont::Bold : QFont::Normal));
        view().setTextColor(style::toQColor(label.textColor()));
        view().setNumberOfLines(label.numberOfLines());
        view().setMinimumPixelSize(label.minimumFontSize());
        view().setToolTip(text(label.toolTip()));
        // The switch has no default, so an alignment value not listed here leaves the widget's
        // previous alignment in place.
        switch (label.textAlignment()) {
            case ui::TextAlignment::Left:
                view().setHorizontalAlignment(Qt::AlignLeft);
                break;
            case ui::TextAlignment::Center:
                view().setHorizontalAlignment(Qt::AlignHCenter);
                break;
            case ui::TextAlignment::Right:
                view().setHorizontalAlignment(Qt::AlignRight);
                break;
        }
    }
};

class ButtonBinding : public BindingOf<ButtonWidget> {
  public:
    // The connection's context object is the widget, so the handler dies with it; the node is held
    // weakly, but context is captured by reference and must outlive the widget.
    ButtonBinding(ui::Button& button, HostContext& context) {
        QObject::connect(&view(), &QAbstractButton::clicked, &view(),
                         [node = button.weak_from_this(), &context] {
                             if (auto button = lockNode<ui::Button>(node))
                                 button->sendActionsForTouchUpInside();
                             // A sync is requested even when the node is gone, so the widgets
                             // still catch up with the model.
                             context.requestSync();
                         });
    }

    void apply(ui::View& node) override {
        auto& button = static_cast<ui::Button&>(node);
        using State = ui::ControlState;
        // One look carries the title and title colour of all three states, together with the
        // background, the image looked up through namedImage's cache, the rounding and the
        // underline.
        view().setLook({text(button.title(State::Normal)), text(button.title(State::Highlighted)),
                        text(button.title(State::Disabled)),
                        style::toQColor(button.titleColor(State::Normal)),
                        style::toQColor(button.titleColor(State::Highlighted)),
                        style::toQColor(button.titleColor(State::Disabled)),
                        style::toQColor(button.backgroundColor()), namedImage(button.imageName()),
                        button.cornerRadius(), button.isTitleUnderlined()});
        view().setEnabled(button.isEnabled());
    }
};

class SwitchBinding : public BindingOf<SwitchWidget> {
  public:
    // The click has already flipped the widget; userDidToggle lets the model decide, and the next
    // apply sets the widget from isOn.
    SwitchBinding(ui::Switch& control, HostContext& context) {
        QObject::connect(&view(), &QAbstractButton::clicked, &view(),
                         [node = control.weak_from_this(), &context] {
                             if (auto control = lockNode<ui::Switch>(node))
                                 control->userDidToggle();
                             // The widget shows what the model took.
                             context.requestSync();
                         });
    }

    void apply(ui::View& node) override {
        auto& control = static_cast<ui::Switch&>(node);
        view().setChecked(control.isOn());
        view().setEnabled(control.isEnabled());
        // The name is worked out again on every apply, so a change in the row's text reaches the
        // readers.
        accessibility::setName(view(), accessibility::switchName(control));
    }
};

// The keyboard type picks the base hints and secure entry adds to them: a secure NumberPad field
// gives ImhDigitsOnly plus hidden text, sensitive data, no predictive text and no auto uppercase.
Qt::InputMethodHints hintsFor(const ui::TextField& field) {
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (field.keyboardType()) {
        case ui::KeyboardType::Default:
            break;
        case ui::KeyboardType::EmailAddress:
            hints = Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase;
            break;
        case ui::KeyboardType::NumberPad:
            hints = Qt::ImhDigitsOnly;
            break;
        case ui::KeyboardType::PhonePad:
            hints = Qt::ImhDialableCharactersOnly;
            break;
    }
    if (field.isSecureTextEntry()) {
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                 Qt::ImhNoAutoUppercase;
    }
    return hints;
}

// Only focus the user gave counts: Qt also moves the focus on its own when a focused
// widget goes away, and the host restores it after syncing.
bool isUsersFocus(Qt::FocusReason reason) {
    // Any other reason, such as a window becoming active or a popup closing, is not the user's.
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
           reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

// The focus an entry gains makes its node the first responder.
std::function<void(Qt::FocusReason)> focusHandler(std::weak_ptr<ui::View> node,
                                                  HostContext& context) {
    // Returning while syncing matters: the host's own focus moves would otherwise each request one
    // more sync.
    return [node = std::move(node), &context](Qt::FocusReason reason) {
        if (context.syncing)
            return;
        // The node becomes first responder only when it is still alive and the user moved the
        // focus, yet a sync is asked for in every case.
        if (auto field = lockNode<ui::TextField>(node); field && isUsersFocus(reason))
            field->becomeFirstResponder();
        // A refused focus, or one Qt moved by itself, is undone by the sync.
        context.requestSync();
    };
}

// Typing replaces the node's text.
std::function<void(const QString&)> typingHandler(std::weak_ptr<ui::View> node,
                                                  HostContext& context) {
    // The typed text goes to the model as UTF-8; the model may keep, change or refuse it.
    return [node = std::move(node), &context](const QString& typed) {
        if (auto field = lockNode<ui::TextField>(node)) {
            field->userDidType(typed.toStdString());
            // The entry shows what the model took, which a refusing field did not.
            field->setNeedsDisplay();
        }
        context.requestSync();
    };
}

class TextFieldBinding : public BindingOf<TextFieldWidget> {
  public:
    TextFieldBinding(ui::TextField& field, HostContext& context) {
        // One weak reference serves all three handlers, so none of them keeps the field alive.
        auto node = field.weak_from_this();
        auto* widget = &view();
        // Any change but the host's own: typing, and text a screen reader puts in the entry,
        // which Qt does not count as edited.
        QObject::connect(widget, &QLineEdit::textChanged, widget,
                         [typed = typingHandler(node, context), &context](const QString& text) {
                             // Without this guard, apply's own setText would fire textChanged and
                             // come back as if the user had typed it.
                             if (!context.syncing)
                                 typed(text);
                         });
        QObject::connect(widget, &QLineEdit::returnPressed, widget, [node, &context] {
            if (auto field = lockNode<ui::TextField>(node)) {
                // The field's own Return handling runs before any form button, so the field's
                // state is already current when the button acts.
                field->userDidPressReturn();
                // On a desktop, Return in a form's last entry also presses its button.
                if (ui::Button* button = ui::formButtonAfter(*field))
                    button->sendActionsForTouchUpInside();
            }
            context.requestSync();
        });
        // onFocusIn is the widget's hook for gaining focus and carries Qt's reason for it.
        widget->onFocusIn = focusHandler(node, context);
    }

    // Each setter below runs only on a real change, so a sync during typing leaves the entry's
    // editing state alone.
    void apply(ui::View& node) override {
        auto& field = static_cast<ui::TextField&>(node);
        const QString shown = text(field.text());
        if (view().text() != shown)
            view().setText(shown);
        const QString placeholder = text(field.placeholder());
        if (view().placeholderText() != placeholder)
            view().setPlaceholderText(placeholder);
        // Readers name an entry by what it asks for, filled or not.
        accessibility::setName(view(), placeholder);
        // Secure entry shows the text as password dots; anything else shows it plainly.
        const auto echo = field.isSecureTextEntry() ? QLineEdit::Password : QLineEdit::Normal;
        if (view().echoMode() != echo)
            view().setEchoMode(echo);
        const auto hints = hintsFor(field);
        if (view().inputMethodHints() != hints)
            view().setInputMethodHints(hints);
        // Background and rounding are set on every apply, without comparing first.
        view().setBackground(style::toQColor(field.backgroundColor()));
        view().setCornerRadius(field.cornerRadius());
    }
};

class TextViewBinding : public BindingOf<TextAreaWidget> {
  public:
    TextViewBinding(ui::TextView& textView, HostContext& context) {
        view().onEdited = typingHandler(textView.weak_from_this(), context);
        view().onFocusIn = focusHandler(textView.weak_from_this(), context);
    }

    void apply(ui::View& node) override {
        auto& textView = static_cast<ui::TextView&>(node);
        // Unlike the single-line entry, the text and placeholder here are set on every apply
        // without comparing first.
        view().setText(text(textView.text()));
        view().setPlaceholder(text(textView.placeholder()));
        // The accessible name goes on the editor inside the widget, not on the outer widget.
        accessibility::setName(view().editor(), text(textView.placeholder()));
        view().setBackground(style::toQColor(textView.backgroundColor()));
        view().setCornerRadius(textView.cornerRadius());
    }
};

class ImageBinding : public BindingOf<ImageWidget> {
  public:
    ImageBinding(ui::ImageView& image, HostContext& context) {
        // The handler returns whether it took the double click: false when the node is gone or has
        // no double-tap action, and then no sync is requested.
        view().onDoubleClick = [node = image.weak_from_this(), &context] {
            auto image = lockNode<ui::ImageView>(node);
            if (!image || !image->hasDoubleTapAction())
                return false;
            image->userDidDoubleTap();
            context.requestSync();
            return true;
        };
    }

    void apply(ui::View& node) override {
        auto& image = static_cast<ui::ImageView&>(node);
        applyBackground(view(), image);
        // The name is set before the early return below, so it stays current even when the picture
        // itself has not changed.
        accessibility::setName(view(), accessibility::imageName(image));
        // The picture is compared by pointer, not by pixels, so a new Picture object reloads even
        // when it holds the same image; only a change of name or pointer reaches setImage.
        if (image.imageName() == name_ && image.picture() == picture_)
            return;
        name_ = image.imageName();
        picture_ = image.picture();
        // Pictures from the network replace the named one.
        view().setImage(picture_ ? pictureImage(picture_) : namedImage(name_));
    }

  private:
    // The image name and picture last shown, which let apply skip reloading.
    std::string name_;
    std::shared_ptr<const Picture> picture_;
};

class PickerBinding : public BindingOf<PickerWidget> {
  public:
    PickerBinding(ui::PickerView& picker, HostContext& context) {
        auto node = picker.weak_from_this();
        // A pick hands the model both the row and the column it was made in, then asks for a sync.
        view().onPick = [node, &context](int row, int column) {
            if (auto picker = lockNode<ui::PickerView>(node))
                picker->userDidSelectRow(row, column);
            context.requestSync();
        };
        // Return presses the panel's Done; a picker without one takes the row it shows, as a
        // tap on that row would.
        view().onReturn = [node, &context](int column) {
            // With no panel button, the row the model already holds as selected in that column is
            // picked again.
            if (auto picker = lockNode<ui::PickerView>(node)) {
                if (ui::Button* button = ui::panelButtonBeside(*picker))
                    button->sendActionsForTouchUpInside();
                else
                    picker->userDidSelectRow(picker->selectedRowInComponent(column), column);
            }
            context.requestSync();
        };
    }

    void apply(ui::View& node) override {
        auto& picker = static_cast<ui::PickerView&>(node);
        applyBackground(view(), picker);
        // One QStringList is built per component; before each push, choice.size() equals that
        // component's index, so for two components choice ends as {selected row of 0, selected row
        // of 1}.
        std::vector<QStringList> columns;
        std::vector<int> choice;
        for (const auto& titles : picker.titles()) {
            QStringList& column = columns.emplace_back();
            for (const auto& title : titles)
                column << text(title);
            choice.push_back(picker.selectedRowInComponent(int(choice.size())));
        }
        // Columns are set before the choice, so the rows chosen refer to the titles just given.
        view().setColumns(columns);
        view().setChoice(choice);
    }
};

}  // namespace

// Shared by every binding whose widget is a ViewWidget, so all views get background and rounding
// the same way.
void applyBackground(ViewWidget& widget, const ui::View& node) {
    widget.setBackground(style::toQColor(node.backgroundColor()));
    widget.setCornerRadius(node.cornerRadius());
}

// bindView and bindLabel ignore the node: their bindings connect no input and read the node only
// in apply.
std::unique_ptr<Binding> bindView(ui::View&) {
    return std::make_unique<ViewBinding>();
}
std::unique_ptr<Binding> bindLabel(ui::Label&) {
    return std::make_unique<LabelBinding>();
}
std::unique_ptr<Binding> bindButton(ui::Button& button, HostContext& context) {
    return std::make_unique<ButtonBinding>(button, context);
}
std::unique_ptr<Binding> bindSwitch(ui::Switch& control, HostContext& context) {
    return std::make_unique<SwitchBinding>(control, context);
}
std::unique_ptr<Binding> bindTextField(ui::TextField& field, HostContext& context) {
    return std::make_unique<TextFieldBinding>(field, context);
}
std::unique_ptr<Binding> bindTextView(ui::TextView& textView, HostContext& context) {
    return std::make_unique<TextViewBinding>(textView, context);
}
std::unique_ptr<Binding> bindImage(ui::ImageView& image, HostContext& context) {
    return std::make_unique<ImageBinding>(image, context);
}
std::unique_ptr<Binding> bindPicker(ui::PickerView& picker, HostContext& context) {
    return std::make_unique<PickerBinding>(picker, context);
}

}  // namespace platform::qt
