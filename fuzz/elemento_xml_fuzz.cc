// The plain-text XML reading of the update's small files: ElementoXml,
// NumeroXml and XmlBlocks over any text, with the tags the update reads and
// with a tag taken from the input's first line.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "text/clip.h"
#include "protocol/elemento_xml.h"

namespace {

const char* const kTags[] = {"response", "retcheck", "answer", "answercheck", "errormessage",
                             "sistema",  "servidor", "label",  "versao",      "release",
                             "compilacao", "enderecohttp", "horainicial", "appversion"};

void CheckTag(const std::string& text, const std::string& tag) {
  const std::string element = protocol::ElementoXml(text, tag);
  FUZZ_CHECK(text.find(element) != std::string::npos);
  const long number = protocol::NumeroXml(element);
  FUZZ_CHECK(number >= 0 && number <= 999999999);

  const std::vector<std::string> blocks = protocol::XmlBlocks(text, tag);
  const std::size_t tags_size = 2 * tag.size() + 5;
  std::size_t covered = 0;
  for (const std::string& block : blocks) {
    FUZZ_CHECK(!block.empty());
    FUZZ_CHECK(text.find("<" + tag + ">" + block + "</" + tag + ">") != std::string::npos);
    covered += block.size() + tags_size;
  }
  // The blocks follow each other without overlapping.
  FUZZ_CHECK(covered <= text.size());
  // The first block is the element, when the tag has no blanks to clip.
  if (text::Clip(tag).size() == tag.size()) {
    FUZZ_CHECK(blocks.empty() ? element.empty() : element == text::Clip(blocks.front()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(fuzz::Text(data, size));
  for (const char* tag : kTags) CheckTag(text, tag);
  const std::size_t line_end = text.find('\n');
  if (line_end != std::string::npos && line_end <= 40) {
    CheckTag(text.substr(line_end + 1), text.substr(0, line_end));
  }
  return 0;
}
