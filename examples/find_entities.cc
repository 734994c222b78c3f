// Reads UTF-8 lines from standard input and prints, for each line, the
// quantities the quantity finder finds and the numbers, money and ages of the
// engine's models, one finding a line:
//
//   $ echo '他花了一千二百五十元，长3到5米' | find_entities
//   1	quantity	一千二百五十元	3	7	currency
//   1	quantity	3到5米	12	4	length
//   1	number	一千二百五十	3	6	{"value":"1250"}
//   ...
//
// Columns: line number, source, text, offset and length (code points), and
// the type (quantities) or the resolution as JSON (engine models). The word
// list defaults to the installed one; a path as the first argument replaces it.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "core/quantity/finder.h"
#include "core/quantity/word_list.h"
#include "core/text/utf.h"
#include "core/zh/engine.h"
#include "core/zh/resolution_json.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  using tavin::text::to_utf8;
  try {
    const std::string list_path = argc > 1 ? argv[1] : TAVIN_NER_WORD_LIST;
    const tavin::quantity::Finder finder(tavin::quantity::parse_word_list(read_file(list_path)));
    const tavin::zh::Engine& engine = tavin::zh::Engine::chinese();
    const tavin::quantity::LibraryInput currency{&engine.model("currency")};
    const tavin::quantity::LibraryInput age{&engine.model("age")};

    std::string line;
    for (int number = 1; std::getline(std::cin, line); ++number) {
      const std::u32string text = tavin::text::from_utf8(line);
      for (const tavin::quantity::Finding& f : finder.recognize(text, currency, age))
        std::cout << number << "\tquantity\t" << to_utf8(f.word) << '\t' << f.offset << '\t' << f.length << '\t'
                  << to_utf8(f.type.content) << '\n';
      for (const char* model : {"number", "currency", "age"})
        for (const tavin::zh::Result& r : engine.model(model).parse(text))
          std::cout << number << '\t' << model << '\t' << to_utf8(r.text) << '\t' << r.start << '\t'
                    << r.end - r.start + 1 << '\t' << tavin::zh::to_json(r.resolution).dump() << '\n';
    }
  } catch (const std::exception& e) {
    std::cerr << "find_entities: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
