// Record layouts described once. Each record kind (settings block, layer,
// object, script header) lists its fields in one X-macro table, a row each:
//
//   F(name, Name, offset, Type, count, kind)   a number field
//   T(name, offset, length)                    a text field (bytes, zero-padded)
//
// name is the field's name everywhere: accessor, offset constant and project
// JSON key (except the condition `operator`, whose accessor cannot have that
// name in C++; see jsonName). offset is in bytes from the start of the record;
// Type is the C++ type of one value (its size is the field's width, its
// signedness the field's); count is the number of values back to back (1 for
// plain fields, 4 for saveRect, ...); kind says what the value refers to.
//
// From one table come the offset constants (VELA_OFFSET, VELA_TEXT_OFFSET),
// the typed accessors (VELA_GETTER, VELA_SETTER) and the RecordField array
// that the project compiler, the reference check and the fuzz mutator read
// (VELA_FIELD, VELA_TEXT_FIELD). Fields may share bytes (aliases such as
// radius and fontSlot): each is a view of the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace vela {

// What a field's value refers to. The compiler reads Layer, IpAddress and
// Text fields in their own ways (every other kind is a plain number); the
// checks bound the references by fieldLimit; the fuzz mutator picks values
// near those bounds.
enum class FieldKind {
    Number,        // flags, colours, counts, scale factors
    Coordinate,    // panel pixels, relative to the layer origin
    Layer,         // layer index; the project JSON also takes a layer name
    Object,        // index in the object array
    String,        // byte offset in the string block
    FontSlot,      // preloaded font slot
    PictureSlot,   // preloaded picture slot, or an on-demand reference
    Condition,     // 1-based condition-list number, 0 = none
    Address,       // byte offset in the system block
    ValueType,     // value type code
    IpAddress,     // IPv4 address, first byte lowest; JSON also takes "a.b.c.d"
    Text,          // text bytes, zero-padded
    Calendar,      // calendar index, -1 = none
    Event,         // event index, -1 = none
};

struct RecordField {
    const char *name;
    uint32_t offset;
    uint32_t width;    // bytes of one value
    bool isSigned;
    uint32_t count;    // values back to back
    FieldKind kind;

    constexpr uint32_t size() const { return width * count; }
};

// The fields of one record kind and the size of its records [bytes].
struct FieldTable {
    template <size_t N>
    constexpr FieldTable(const RecordField (&fields)[N], size_t recordSize)
        : first(fields), last(fields + N), recordSize(recordSize)
    {
    }

    constexpr const RecordField *begin() const { return first; }
    constexpr const RecordField *end() const { return last; }
    constexpr size_t size() const { return size_t(last - first); }

    // The field called `name`, or null.
    constexpr const RecordField *find(std::string_view name) const
    {
        for (const RecordField *field = first; field != last; ++field)
            if (name == field->name)
                return field;
        return nullptr;
    }

    // True when every field lies inside the record.
    constexpr bool fitsRecord() const
    {
        for (const RecordField *field = first; field != last; ++field)
            if (field->offset + field->size() > recordSize)
                return false;
        return true;
    }

    const RecordField *first;
    const RecordField *last;
    size_t recordSize;
};

// The project JSON name of a field: its own name, but "operator" for the
// condition operator, a C++ keyword that no accessor can be called.
constexpr const char *jsonName(const char *name)
{
    return std::string_view(name) == "conditionOperator" ? "operator" : name;
}

// Value k of a number field of `count` values, k taken modulo count, read
// little-endian.
template <typename Type>
Type readField(const uint8_t *record, size_t offset, unsigned count, unsigned k)
{
    using Unsigned = std::make_unsigned_t<Type>;
    const uint8_t *bytes = record + offset + sizeof(Type) * (k % count);
    Unsigned value = 0;
    for (size_t b = 0; b < sizeof(Type); ++b)
        value = Unsigned(value | Unsigned(Unsigned(bytes[b]) << (8 * b)));
    return Type(value);
}

template <typename Type>
void writeField(uint8_t *record, size_t offset, unsigned count, unsigned k, Type value)
{
    using Unsigned = std::make_unsigned_t<Type>;
    uint8_t *bytes = record + offset + sizeof(Type) * (k % count);
    for (size_t b = 0; b < sizeof(Type); ++b)
        bytes[b] = uint8_t(Unsigned(value) >> (8 * b));
}

// A record in place in its table: Byte is uint8_t for a record that may be
// written, const uint8_t for a read-only one (whose setters do not compile).
template <typename Byte>
class BasicRecord {
public:
    explicit BasicRecord(Byte *bytes) : bytes(bytes) {}
    Byte *data() const { return bytes; }

private:
    Byte *bytes;
};

} // namespace vela

// Row macros for the tables. Number fields get `name(k = 0)` and
// `setName(value)`, `setName(k, value)`; value k of an array is taken modulo
// its count. A record view's setters are const (they write the record, not
// the view: VELA_SETTER); a class that owns its bytes has plain ones
// (VELA_OWNER_SETTER). Text fields get only their offset and table entry:
// their readers are written by hand.
#define VELA_OFFSET(name, Name, offset, Type, count, kind) constexpr size_t name = offset;
#define VELA_TEXT_OFFSET(name, offset, length) constexpr size_t name = offset;
#define VELA_FIELD(name, Name, offset, Type, count, kind) \
    ::vela::RecordField{::vela::jsonName(#name), offset, sizeof(Type), std::is_signed<Type>::value, count, \
                        ::vela::FieldKind::kind},
#define VELA_TEXT_FIELD(name, offset, length) \
    ::vela::RecordField{#name, offset, 1, false, length, ::vela::FieldKind::Text},
#define VELA_GETTER(name, Name, offset, Type, count, kind) \
    Type name(unsigned k = 0) const { return ::vela::readField<Type>(this->data(), offset, count, k); }
#define VELA_QUALIFIED_SETTER(qualifier, name, Name, offset, Type, count, kind) \
    void set##Name(Type value) qualifier { ::vela::writeField<Type>(this->data(), offset, count, 0, value); } \
    void set##Name(unsigned k, Type value) qualifier \
    { \
        ::vela::writeField<Type>(this->data(), offset, count, k, value); \
    }
#define VELA_SETTER(name, Name, offset, Type, count, kind) \
    VELA_QUALIFIED_SETTER(const, name, Name, offset, Type, count, kind)
#define VELA_OWNER_SETTER(name, Name, offset, Type, count, kind) \
    VELA_QUALIFIED_SETTER(, name, Name, offset, Type, count, kind)
#define VELA_NO_TEXT(name, offset, length)
