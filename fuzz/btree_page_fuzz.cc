// The salvage's reading of damaged table pages by hand: any bytes as an
// interior or leaf page of a table b-tree, and the records in its cells. The
// input's first byte is the page's reserved bytes at its end, the second
// says whether it is page 1 (whose b-tree header follows the file header);
// the rest is the page. As the salvage does, pages whose usable bytes are
// fewer than 480 are not read.
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "tables/btree_page.h"

namespace {

constexpr std::int64_t kPageCount = 1000;

bool Inside(std::string_view part, std::string_view whole, std::size_t usable) {
  return part.empty() || (part.data() >= whole.data() &&
                          part.data() + part.size() <= whole.data() + usable);
}

void CheckRecord(std::string_view payload) {
  std::vector<tables::RecordColumn> columns;
  if (!tables::DecodeRecord(payload, &columns)) return;
  std::size_t bytes = 0;
  for (const tables::RecordColumn& column : columns) {
    FUZZ_CHECK(Inside(column.bytes, payload, payload.size()));
    bytes += column.bytes.size();
    if (tables::IsIntegerSerial(column.serial_type)) (void)tables::ColumnInteger(column);
    if (tables::IsRealSerial(column.serial_type)) (void)tables::ColumnReal(column);
  }
  FUZZ_CHECK(bytes <= payload.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t reserved = data[0];
  const std::int64_t number = (data[1] & 1) != 0 ? 1 : 2;
  const std::string_view page = fuzz::Text(data + 2, size - 2);
  CheckRecord(page);
  if (page.size() < reserved + 480) return 0;
  const std::size_t usable = page.size() - reserved;
  const std::size_t header = tables::BtreeHeaderOffset(number);

  std::vector<tables::ChildPage> children;
  const std::int64_t low = 10;
  const std::int64_t high = std::numeric_limits<std::int64_t>::max();
  if (tables::ReadInteriorPage(page, header, usable, kPageCount, low, high, &children)) {
    FUZZ_CHECK(!children.empty() && children.back().highest == high);
    std::int64_t previous = low;
    for (const tables::ChildPage& child : children) {
      FUZZ_CHECK(child.page >= 1 && child.page <= kPageCount);
      FUZZ_CHECK(child.highest >= previous && child.highest <= high);
      previous = child.highest;
    }
  }

  std::vector<tables::LeafCell> cells;
  (void)tables::ReadLeafPage(page, header, usable, &cells);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const tables::LeafCell& cell = cells[i];
    if (i > 0) FUZZ_CHECK(cell.number > cells[i - 1].number);
    FUZZ_CHECK(Inside(cell.local, page, usable));
    FUZZ_CHECK(cell.local.size() == tables::LocalPayloadBytes(cell.payload_size, usable));
    FUZZ_CHECK(cell.local.size() <= cell.payload_size);
    // The rest of a payload that does not fit is on overflow pages.
    FUZZ_CHECK((cell.local.size() < cell.payload_size) == (cell.first_overflow != 0));
    if (cell.local.size() == cell.payload_size) CheckRecord(cell.local);
  }
  return 0;
}
