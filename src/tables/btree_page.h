// Pages of an SQLite file read by hand, for the salvage: the table b-tree's
// interior and leaf pages and the records in their cells, as SQLite's file
// format lays them out. Every read checks its bounds: a damaged page gives
// false, never a read outside the page.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tables {

// First byte of a b-tree page (after the file header on page 1).
inline constexpr std::uint8_t kTableInteriorPage = 0x05;
inline constexpr std::uint8_t kTableLeafPage = 0x0D;

// Big-endian unsigned integer of `bytes` bytes at page[at]; the caller checks
// the bounds.
std::uint64_t BigEndian(std::string_view page, std::size_t at, int bytes);

// Reads an SQLite varint at bytes[*at], moving *at past it; false when it
// runs past the end.
bool ReadVarint(std::string_view bytes, std::size_t* at, std::uint64_t* value);

// Where the b-tree header of a page begins: 100 on page 1 (after the file
// header), 0 elsewhere.
inline std::size_t BtreeHeaderOffset(std::int64_t page_number) {
  return page_number == 1 ? 100 : 0;
}

// A child of an interior table page: its page and the highest record number
// it may hold (the next child holds the higher ones).
struct ChildPage {
  std::int64_t page = 0;
  std::int64_t highest = 0;  // INT64_MAX for the right-most child
};

// The children of an interior table page, in key order. False when the page
// is no interior table page or is malformed: a cell outside the usable
// bytes, a child page of 0 or beyond page_count, keys going down, below low
// or above high (the range low < n <= high its parent gives it).
bool ReadInteriorPage(std::string_view page, std::size_t header_offset, std::size_t usable,
                      std::int64_t page_count, std::int64_t low, std::int64_t high,
                      std::vector<ChildPage>* children);

// A cell of a leaf table page: the record number and its payload, whose
// first local bytes lie on the page and the rest on overflow pages.
struct LeafCell {
  std::int64_t number = 0;
  std::uint64_t payload_size = 0;
  std::string_view local;              // on the page
  std::uint32_t first_overflow = 0;    // 0 when the payload is all local
};

// Bytes of a payload of payload_size kept on a leaf page of usable bytes.
std::size_t LocalPayloadBytes(std::uint64_t payload_size, std::size_t usable);

// The cells of a leaf table page, in order. A cell that lies outside the
// usable bytes or breaks the order of record numbers ends the reading: the
// cells before it are in *cells, and false says the page is damaged. False
// with no cells when the page is no leaf table page.
bool ReadLeafPage(std::string_view page, std::size_t header_offset, std::size_t usable,
                  std::vector<LeafCell>* cells);

// A column of a record: its serial type and bytes.
struct RecordColumn {
  std::uint64_t serial_type = 0;
  std::string_view bytes;
};

// The columns of a record payload (header of serial types, then the values).
// False when the header or the values do not fill the payload exactly.
bool DecodeRecord(std::string_view payload, std::vector<RecordColumn>* columns);

// Serial types: NULL 0, integers 1..6, 8 and 9, float 7, BLOB even >= 12,
// text odd >= 13.
inline bool IsIntegerSerial(std::uint64_t t) { return (t >= 1 && t <= 6) || t == 8 || t == 9; }
inline bool IsRealSerial(std::uint64_t t) { return t == 7; }
inline bool IsBlobSerial(std::uint64_t t) { return t >= 12 && t % 2 == 0; }
inline bool IsTextSerial(std::uint64_t t) { return t >= 13 && t % 2 == 1; }

// Value of an integer column.
std::int64_t ColumnInteger(const RecordColumn& column);
// Value of a float column.
double ColumnReal(const RecordColumn& column);

}  // namespace tables
