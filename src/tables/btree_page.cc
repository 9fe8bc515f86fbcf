/*
 * Reads pages of a table b-tree in the SQLite database file format without trusting their
 * contents. ReadInteriorPage lists child pages with the largest row number each may hold.
 * ReadLeafPage splits a leaf into cells and locates any overflow chain. DecodeRecord splits a
 * cell's full payload into typed columns, which ColumnInteger and ColumnReal turn into values.
 * Each reader checks every offset against the usable bytes and returns false at the first damage
 * instead of reading past the page.
 */
#include "tables/btree_page.h"

#include <cstring>

namespace tables {
namespace {

// The cell pointer array of a b-tree page: how many cells, and where the
// array starts. False when it does not fit in the usable bytes.
bool CellPointers(std::string_view page, std::size_t header_offset, std::size_t header_bytes,
                  std::size_t usable, std::size_t* count, std::size_t* first_pointer) {
  // The count sits 3 bytes into the page header, and the two-byte pointers follow the header (12
  // bytes on interior pages, 8 on leaves). For page 1 header_offset is 100, so an interior page's
  // pointers start at 112.
  if (usable > page.size() || header_offset + header_bytes > usable) return false;
  *count = BigEndian(page, header_offset + 3, 2);
  *first_pointer = header_offset + header_bytes;
  return *first_pointer + 2 * *count <= usable;
}

// Bytes of a value of a serial type; false for the reserved types 10 and 11.
bool SerialBytes(std::uint64_t type, std::uint64_t* bytes) {
  // Types 8 and 9 are the constants 0 and 1 and take no bytes. Type 5 is a 6-byte integer, and 6
  // and 7 are 8-byte integer and real.
  static constexpr std::uint64_t kFixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
  if (type < 10) {
    *bytes = kFixed[type];
    return true;
  }
  // From 12 up, even types are blobs and odd types are text. Type 19 takes (19-12)/2 = 3 bytes,
  // and 12 and 13 take none.
  if (type < 12) return false;
  *bytes = (type - 12) / 2;
  return true;
}

}  // namespace

std::uint64_t BigEndian(std::string_view page, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | static_cast<std::uint8_t>(page[at + i]);
  return value;
}

// Each of the first 8 bytes gives 7 bits, high bit meaning more follows. The 9th byte gives all 8
// bits, so 9 bytes reach 64 bits. For 81 00 the result is (1<<7)|0 = 128.
bool ReadVarint(std::string_view bytes, std::size_t* at, std::uint64_t* value) {
  std::uint64_t result = 0;
  for (int i = 0; i < 9; ++i) {
    if (*at >= bytes.size()) return false;
    const auto byte = static_cast<std::uint8_t>(bytes[(*at)++]);
    if (i == 8) {
      *value = (result << 8) | byte;
      return true;
    }
    result = (result << 7) | (byte & 0x7F);
    if ((byte & 0x80) == 0) {
      *value = result;
      return true;
    }
  }
  return false;
}

bool ReadInteriorPage(std::string_view page, std::size_t header_offset, std::size_t usable,
                      std::int64_t page_count, std::int64_t low, std::int64_t high,
                      std::vector<ChildPage>* children) {
  children->clear();
  std::size_t count = 0;
  std::size_t pointers = 0;
  if (page.size() <= header_offset ||
      static_cast<std::uint8_t>(page[header_offset]) != kTableInteriorPage ||
      !CellPointers(page, header_offset, 12, usable, &count, &pointers)) {
    return false;
  }
  const auto valid_page = [&](std::uint64_t number) {
    return number >= 1 && number <= static_cast<std::uint64_t>(page_count);
  };
  // Keys must not decrease and must stay within [low, high], the range the parent allows, so a
  // page that contradicts its parent is refused.
  std::int64_t previous = low;
  const std::string_view cells = page.substr(0, usable);
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = BigEndian(page, pointers + 2 * i, 2);
    // A cell must start after the pointer array and leave room for its 4-byte child page number.
    if (at < pointers + 2 * count || at + 4 > usable) return false;
    const std::uint64_t child = BigEndian(page, at, 4);
    at += 4;
    std::uint64_t key = 0;
    if (!valid_page(child) || !ReadVarint(cells, &at, &key)) return false;
    const auto number = static_cast<std::int64_t>(key);
    if (number < previous || number > high) return false;
    children->push_back({static_cast<std::int64_t>(child), number});
    previous = number;
  }
  // The right-most child holds rows above the last key, so its bound is the parent's high.
  const std::uint64_t right_most = BigEndian(page, header_offset + 8, 4);
  if (!valid_page(right_most)) return false;
  children->push_back({static_cast<std::int64_t>(right_most), high});
  return true;
}

std::size_t LocalPayloadBytes(std::uint64_t payload_size, std::size_t usable) {
  // Payload up to usable-35 stays on the page. A larger payload keeps between least and most bytes
  // locally. For usable 4096, least is 4084*32/255-23 = 489, and a 5000-byte payload keeps 489 +
  // 4511 % 4092 = 908 bytes.
  const std::uint64_t most = usable - 35;
  if (payload_size <= most) return static_cast<std::size_t>(payload_size);
  const std::uint64_t least = (usable - 12) * 32 / 255 - 23;
  const std::uint64_t local = least + (payload_size - least) % (usable - 4);
  return static_cast<std::size_t>(local <= most ? local : least);
}

bool ReadLeafPage(std::string_view page, std::size_t header_offset, std::size_t usable,
                  std::vector<LeafCell>* cells) {
  cells->clear();
  std::size_t count = 0;
  std::size_t pointers = 0;
  if (page.size() <= header_offset ||
      static_cast<std::uint8_t>(page[header_offset]) != kTableLeafPage ||
      !CellPointers(page, header_offset, 8, usable, &count, &pointers)) {
    return false;
  }
  const std::string_view usable_bytes = page.substr(0, usable);
  bool first = true;
  std::int64_t previous = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = BigEndian(page, pointers + 2 * i, 2);
    // A leaf cell starts with two varints, the payload size and the row number.
    if (at < pointers + 2 * count || at >= usable) return false;
    LeafCell cell;
    std::uint64_t number = 0;
    if (!ReadVarint(usable_bytes, &at, &cell.payload_size) ||
        !ReadVarint(usable_bytes, &at, &number)) {
      return false;
    }
    cell.number = static_cast<std::int64_t>(number);
    // Row numbers must rise strictly, so a repeated or backward number marks the page as damaged.
    if (!first && cell.number <= previous) return false;
    // A record is at most 1 GB: a larger size is damage, not a record.
    if (cell.payload_size > (1u << 30)) return false;
    const std::size_t local = LocalPayloadBytes(cell.payload_size, usable);
    const bool overflows = local < cell.payload_size;
    // The local bytes and, when the payload overflows, the 4-byte first overflow page must end
    // within the usable bytes.
    if (at + local + (overflows ? 4 : 0) > usable) return false;
    cell.local = usable_bytes.substr(at, local);
    if (overflows) cell.first_overflow = static_cast<std::uint32_t>(BigEndian(page, at + local, 4));
    // Page 0 does not exist, so an overflowing cell that points to it is refused.
    if (overflows && cell.first_overflow == 0) return false;
    cells->push_back(cell);
    previous = cell.number;
    first = false;
  }
  return true;
}

bool DecodeRecord(std::string_view payload, std::vector<RecordColumn>* columns) {
  columns->clear();
  std::size_t at = 0;
  std::uint64_t header_bytes = 0;
  // The header size counts its own varint, so it cannot be smaller than the bytes just read.
  if (!ReadVarint(payload, &at, &header_bytes) || header_bytes < at ||
      header_bytes > payload.size()) {
    return false;
  }
  const std::string_view header = payload.substr(0, static_cast<std::size_t>(header_bytes));
  std::uint64_t body = header_bytes;
  while (at < header.size()) {
    RecordColumn column;
    std::uint64_t bytes = 0;
    // Each serial type's value must fit in what remains of the payload after the earlier columns.
    if (!ReadVarint(header, &at, &column.serial_type) || !SerialBytes(column.serial_type, &bytes) ||
        bytes > payload.size() - body) {
      return false;
    }
    column.bytes = payload.substr(static_cast<std::size_t>(body), static_cast<std::size_t>(bytes));
    body += bytes;
    columns->push_back(column);
  }
  // The column bodies must fill the payload exactly, with no bytes left over.
  return body == payload.size();
}

std::int64_t ColumnInteger(const RecordColumn& column) {
  if (column.serial_type == 8) return 0;
  if (column.serial_type == 9) return 1;
  const auto bytes = static_cast<int>(column.bytes.size());
  if (bytes == 0) return 0;
  std::uint64_t value = BigEndian(column.bytes, 0, bytes);
  // Sign extension of a value of fewer than 8 bytes.
  if (bytes < 8 && (value >> (8 * bytes - 1)) != 0) value |= ~std::uint64_t{0} << (8 * bytes);
  // Worked case: one byte FF gives 255 with its top bit set, and the extension turns it into -1.
  return static_cast<std::int64_t>(value);
}

double ColumnReal(const RecordColumn& column) {
  if (column.bytes.size() != 8) return 0;
  const std::uint64_t bits = BigEndian(column.bytes, 0, 8);
  double value = 0;
  // The 8 big-endian bytes are IEEE 754 bits, copied into the double as they stand.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace tables
