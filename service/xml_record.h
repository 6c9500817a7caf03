#pragma once
// One record of a list answer: child element name -> its text. The names and texts live
// back to back in one buffer, so a record costs two allocations however many fields it
// has; a long answer makes tens of thousands of them.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class XMLRecord {
  public:
    using Field = std::pair<std::string_view, std::string_view>;

    XMLRecord() = default;
    XMLRecord(std::initializer_list<Field> fields);

    // The text of `name`; throws std::out_of_range when the record has no such field.
    std::string_view at(std::string_view name) const;
    // The text of `name`, or "" when the record has no such field.
    std::string operator[](std::string_view name) const;
    // The text of `name`, or none when the record has no such field (records keep absent
    // and empty apart).
    std::optional<std::string> optional(std::string_view name) const {
        if (!contains(name))
            return std::nullopt;
        return std::string(at(name));
    }
    std::size_t count(std::string_view name) const { return find(name) != npos ? 1 : 0; }
    bool contains(std::string_view name) const { return find(name) != npos; }
    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }

    // Sets `name` to `text` (even an empty one), replacing an earlier text of that name.
    void set(std::string_view name, std::string_view text);
    // The same in steps, for a reader that gets the text in pieces: a field opened, its
    // pieces appended, then closed. A field closed with no text leaves no entry.
    void openField(std::string_view name);
    void appendText(std::string_view piece) { text_.append(piece); }
    void closeField();
    // Empties the record; with `reserveLike`, keeps room for a record of its size.
    void clear();
    void reserveLike(const XMLRecord& other);

    // The fields in the order they first came.
    class const_iterator;
    const_iterator begin() const;
    const_iterator end() const;

    // The same fields with the same texts, in any order.
    friend bool operator==(const XMLRecord& a, const XMLRecord& b);

  private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    struct Slot {
        std::uint32_t nameAt, nameSize, textAt, textSize;
    };
    std::string_view name(const Slot& slot) const {
        return {text_.data() + slot.nameAt, slot.nameSize};
    }
    std::string_view text(const Slot& slot) const {
        return {text_.data() + slot.textAt, slot.textSize};
    }
    // The index of `name` in slots_, or npos.
    std::size_t find(std::string_view name) const;
    // Files the open field's name and text, both already in text_.
    void keep(Slot slot);

    Slot open_{};
    std::string text_;
    std::vector<Slot> slots_;
};

class XMLRecord::const_iterator {
  public:
    using value_type = Field;
    using difference_type = std::ptrdiff_t;
    using reference = Field;
    using iterator_category = std::input_iterator_tag;

    const_iterator() = default;
    Field operator*() const { return {record_->name(*slot_), record_->text(*slot_)}; }
    const_iterator& operator++() {
        ++slot_;
        return *this;
    }
    const_iterator operator++(int) {
        const_iterator before = *this;
        ++slot_;
        return before;
    }
    bool operator==(const const_iterator& other) const { return slot_ == other.slot_; }

  private:
    friend class XMLRecord;
    const_iterator(const XMLRecord* record, const Slot* slot) : record_(record), slot_(slot) {}
    const XMLRecord* record_ = nullptr;
    const Slot* slot_ = nullptr;
};

inline XMLRecord::const_iterator XMLRecord::begin() const {
    return {this, slots_.data()};
}
inline XMLRecord::const_iterator XMLRecord::end() const {
    return {this, slots_.data() + slots_.size()};
}

// For test failure messages: {name: text, ...}.
std::ostream& operator<<(std::ostream& out, const XMLRecord& record);
