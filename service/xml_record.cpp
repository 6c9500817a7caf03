/*
 * Stores a record's fields as name-then-text runs in text_, each Slot holding offsets into it,
 * with slots_ in first-arrival order. A reader calls openField, then appendText for each piece,
 * then closeField, which files the slot or cuts the name back off when no text came. set does the
 * same in one step but keeps an empty text. Lookup is a linear scan by name.
 */
#include "service/xml_record.h"

#include <ostream>
#include <stdexcept>

XMLRecord::XMLRecord(std::initializer_list<Field> fields) {
    for (const auto& [name, text] : fields)
        set(name, text);
}

std::size_t XMLRecord::find(std::string_view wanted) const {
    // Records are small: a scan that compares sizes first beats any ordering.
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].nameSize == wanted.size() && name(slots_[i]) == wanted)
            return i;
    }
    return npos;
}

std::string_view XMLRecord::at(std::string_view wanted) const {
    const std::size_t index = find(wanted);
    if (index == npos)
        throw std::out_of_range("XMLRecord has no field " + std::string(wanted));
    return text(slots_[index]);
}

std::string XMLRecord::operator[](std::string_view wanted) const {
    const std::size_t index = find(wanted);
    return index == npos ? std::string() : std::string(text(slots_[index]));
}

void XMLRecord::set(std::string_view newName, std::string_view newText) {
    // Kept even when empty, unlike a closed field.
    openField(newName);
    appendText(newText);
    // The text was appended right after the name, so its offset follows directly: a name "id" at
    // 10 gives text at 12.
    open_.textAt = open_.nameAt + open_.nameSize;
    open_.textSize = static_cast<std::uint32_t>(newText.size());
    keep(open_);
}

void XMLRecord::openField(std::string_view newName) {
    // The name goes at the buffer's end, and the text pieces follow it directly, which closeField
    // relies on.
    open_.nameAt = static_cast<std::uint32_t>(text_.size());
    open_.nameSize = static_cast<std::uint32_t>(newName.size());
    text_.append(newName);
}

void XMLRecord::closeField() {
    open_.textAt = open_.nameAt + open_.nameSize;
    // Everything appended since the name is the text: name "id" at 10 and a buffer now 15 long
    // give textAt 12 and textSize 3.
    open_.textSize = static_cast<std::uint32_t>(text_.size()) - open_.textAt;
    if (open_.textSize == 0) {
        // Cutting back to nameAt drops the name too, so the buffer keeps no unfiled bytes.
        text_.resize(open_.nameAt);
        return;
    }
    keep(open_);
}

void XMLRecord::keep(Slot slot) {
    // A repeated child is rare: the text it replaces stays in the buffer unused.
    if (const std::size_t known = find(name(slot)); known != npos)
        slots_[known] = slot;
    else
        slots_.push_back(slot);
}

void XMLRecord::clear() {
    text_.clear();
    slots_.clear();
}

void XMLRecord::reserveLike(const XMLRecord& other) {
    // Only capacity is reserved; both stay empty.
    text_.reserve(other.text_.size());
    slots_.reserve(other.slots_.size());
}

bool operator==(const XMLRecord& a, const XMLRecord& b) {
    if (a.size() != b.size())
        return false;
    // Sizes match and names are unique within a record, so finding every field of a in b with
    // equal text proves equality in any order.
    for (const auto& [name, text] : a) {
        const std::size_t other = b.find(name);
        if (other == XMLRecord::npos || b.text(b.slots_[other]) != text)
            return false;
    }
    return true;
}

std::ostream& operator<<(std::ostream& out, const XMLRecord& record) {
    out << '{';
    const char* separator = "";
    for (const auto& [name, text] : record) {
        out << separator << name << ": " << text;
        separator = ", ";
    }
    return out << '}';
}
