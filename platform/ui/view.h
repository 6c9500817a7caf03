#pragma once
// Views of the UI model: a retained tree of plain objects. Runtimes present it; the
// core and the automation driver read and change it. Every view the core names carries
// that name as its identifier.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/picture.h"
#include "platform/ui/change_tracker.h"
#include "platform/ui/color.h"
#include "platform/ui/geometry.h"

namespace platform::ui {

// How a view follows when its superview's size changes: the flexible parts take the change.
enum AutoresizingMask : unsigned {
    kAutoresizingNone = 0,
    kFlexibleLeftMargin = 1,
    kFlexibleWidth = 2,
    kFlexibleRightMargin = 4,
    kFlexibleTopMargin = 8,
    kFlexibleHeight = 16,
    kFlexibleBottomMargin = 32,
};

class View : public std::enable_shared_from_this<View> {
  public:
    View() = default;
    explicit View(Rect frame) : frame_(frame) {}
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // What the view is, for dumps and for the hosts ("view", "label", "button", ...).
    virtual const char* kind() const { return "view"; }

    const Rect& frame() const { return frame_; }
    void setFrame(Rect frame);
    Rect bounds() const { return {0, 0, frame_.width, frame_.height}; }
    // AutoresizingMask bits: how the frame follows a change of the superview's size.
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }

    int tag() const { return tag_; }
    void setTag(int tag);
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier);

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    const Color& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Color color);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled);

    void addSubview(std::shared_ptr<View> view);
    void insertSubviewAt(std::shared_ptr<View> view, std::size_t index);
    void removeFromSuperview();
    void bringSubviewToFront(View& view);
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    View* superview() const { return superview_; }

    // Depth-first search of this view and its descendants.
    View* viewWithTag(int tag);
    View* findById(std::string_view identifier);
    template <class T>
    T* find(std::string_view identifier) {
        return dynamic_cast<T*>(findById(identifier));
    }

    // Shown on screen: neither it nor an ancestor is hidden, and it hangs under `root`.
    bool isVisibleWithin(const View& root) const;

    // Marks the node changed, for state kept outside it that it presents (a navigation
    // stack's bar, a window's alerts); its own setters mark it themselves.
    void setNeedsDisplay();

  protected:
    // Stores `value` in `field` and marks the node changed when the value differs.
    template <class T, class U>
    void assignChanged(T& field, U&& value) {
        if (storeIfChanged(field, std::forward<U>(value)))
            setNeedsDisplay();
    }
    // The view's size changed from `old`, its subviews already moved; views that lay out
    // their own content follow here.
    virtual void sizeDidChange(Size /*old*/) {}

  private:
    friend class ChangeQueue;

    // Moves and sizes the subviews that asked for it by the change of this view's size.
    void resizeSubviews(Size old);

    Rect frame_;
    unsigned autoresizingMask_ = kAutoresizingNone;
    int tag_ = 0;
    std::string identifier_;
    bool hidden_ = false;
    double alpha_ = 1.0;
    Color backgroundColor_ = Color::clear();
    double cornerRadius_ = 0;
    bool userInteractionEnabled_ = true;
    std::vector<std::shared_ptr<View>> subviews_;
    View* superview_ = nullptr;
    unsigned marks_ = 0;        // ChangeMark bits, while queued
    std::size_t queuedAt_ = 0;  // the place in the change queue, while queued
};

enum class TextAlignment { Left, Center, Right };

class Label : public View {
  public:
    using View::View;
    const char* kind() const override { return "label"; }
    const std::string& text() const { return text_; }
    void setText(std::string text);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    const Color& textColor() const { return textColor_; }
    void setTextColor(Color color);
    double fontSize() const { return fontSize_; }
    void setFontSize(double size);
    bool isBold() const { return bold_; }
    void setBold(bool bold);
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    // A one-line text wider than the label is drawn smaller, down to this size, before it is
    // cut; 0 (the default) never shrinks it.
    double minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(double size);
    // More about the text, shown when the pointer rests on the label.
    const std::string& toolTip() const { return toolTip_; }
    void setToolTip(std::string text);

  private:
    std::string text_;
    TextAlignment alignment_ = TextAlignment::Left;
    Color textColor_ = Color::black();
    double fontSize_ = 17;
    bool bold_ = false;
    int numberOfLines_ = 1;
    double minimumFontSize_ = 0;
    std::string toolTip_;
};

enum class ControlState { Normal, Highlighted, Disabled };

class Button : public View {
  public:
    using View::View;
    const char* kind() const override { return "button"; }

    std::string title(ControlState state = ControlState::Normal) const;
    void setTitle(std::string title, ControlState state = ControlState::Normal);
    Color titleColor(ControlState state = ControlState::Normal) const;
    void setTitleColor(Color color, ControlState state = ControlState::Normal);
    // Name of an image resource shown in the button, "" for none.
    const std::string& imageName() const { return imageName_; }
    void setImageName(std::string name);
    // A title drawn underlined, as a link is.
    bool isTitleUnderlined() const { return titleUnderlined_; }
    void setTitleUnderlined(bool underlined);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // addTarget:action:forControlEvents: with touch-up-inside.
    void setAction(std::function<void()> action);
    // A user's tap: runs the action when the button is enabled.
    void sendActionsForTouchUpInside();

  private:
    std::string titles_[3];
    Color titleColors_[3] = {Color::rgb(0, 122, 255), Color::rgb(0, 122, 255), Color::gray()};
    bool titleColorSet_[3] = {false, false, false};
    std::string imageName_;
    bool titleUnderlined_ = false;
    bool enabled_ = true;
    std::function<void()> action_;
};

class TextField;

class TextFieldDelegate {
  public:
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual void textFieldDidEndEditing(TextField&) {}
    virtual bool textFieldShouldReturn(TextField&) { return true; }

  protected:
    ~TextFieldDelegate() = default;
};

enum class KeyboardType { Default, EmailAddress, NumberPad, PhonePad };
enum class ReturnKeyType { Default, Next, Done, Go };

class TextField : public View {
  public:
    using View::View;
    const char* kind() const override { return "field"; }

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type);
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type);
    void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }
    TextFieldDelegate* delegate() const { return delegate_; }

    // Focus: at most one field of a window edits at a time.
    bool isFirstResponder() const;
    bool becomeFirstResponder();
    void resignFirstResponder();
    static TextField* currentFirstResponder();

    // User input: typing replaces the text (focusing the field first); the return key
    // asks the delegate.
    void userDidType(std::string text);
    void userDidPressReturn();

    ~TextField() override;

  private:
    std::string text_;
    std::string placeholder_;
    bool secure_ = false;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    TextFieldDelegate* delegate_ = nullptr;
};

// A multi-line text entry; editing events reach the same delegate as a field's.
class TextView : public TextField {
  public:
    using TextField::TextField;
    const char* kind() const override { return "textview"; }
};

// The button a keyboard's Return in `field` presses on a desktop: when no other entry
// follows the field among its superview's subviews (it is the form's last), the first
// visible, enabled button after it; else none.
Button* formButtonAfter(TextField& field);
// The button a keyboard's Return in a picker presses on a desktop: the first visible, enabled
// button beside it in its panel ("Done"); else none.
Button* panelButtonBeside(View& picker);

class ImageView : public View {
  public:
    using View::View;
    const char* kind() const override { return "image"; }
    // A named image resource, or a decoded picture (from the network), shown in its place.
    const std::string& imageName() const { return imageName_; }
    void setImageName(std::string name);
    const std::shared_ptr<const Picture>& picture() const { return picture_; }
    // The image size becomes the picture's size in pixels as it was sent, whatever size it
    // was decoded at for the view (0x0 for none).
    void setPicture(std::shared_ptr<const Picture> picture);
    bool hasImage() const { return !imageName_.empty() || picture_ != nullptr; }
    Size imageSize() const { return imageSize_; }
    void setImageSize(Size size);
    // How many pictures the view has been given: a script sees a live picture move.
    std::uint64_t pictureCount() const { return pictureCount_; }

    // What a double tap on the view does; a view without one ignores double taps.
    void setDoubleTapAction(std::function<void()> action);
    bool hasDoubleTapAction() const { return static_cast<bool>(doubleTapAction_); }
    // A user's double tap.
    void userDidDoubleTap();

  private:
    std::string imageName_;
    std::shared_ptr<const Picture> picture_;
    Size imageSize_;
    std::uint64_t pictureCount_ = 0;
    std::function<void()> doubleTapAction_;
};

}  // namespace platform::ui
