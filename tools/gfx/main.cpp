// krellix_gen_art <folder>: paints the game's 17 pictures into the folder.
// krellix_gen_art --contact-sheet <folder> <sheet.png>: shows a folder of pictures on one sheet.
// krellix_gen_art --icons <folder>: paints the desktop icon in its sizes, as the icon theme
// lays them out (<folder>/hicolor/<n>x<n>/apps/krellix.png).
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "pictures.h"

namespace gfx {

const std::vector<CatalogueEntry>& Catalogue() {
  static const std::vector<CatalogueEntry> entries = {
#define KRELLIX_ART(file, width, height, cellW, cellH, cells, alpha, painter) \
  {file, width, height, cellW, cellH, cells, alpha, painter},
#include "art_catalogue.inc"
#undef KRELLIX_ART
  };
  return entries;
}

const int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

bool WriteIcons(const std::string& folder) {
  for (int size : kIconSizes) {
    const std::string dir =
        folder + "/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    std::error_code made;
    std::filesystem::create_directories(dir, made);
    if (!WritePng(dir + "/krellix.png", PaintAlienIcon(size))) {
      std::fprintf(stderr, "krellix_gen_art: cannot write %s/krellix.png\n", dir.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace gfx

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "--contact-sheet") {
    if (gfx::WriteContactSheet(args[1], args[2])) return 0;
    std::fprintf(stderr, "krellix_gen_art: cannot write %s\n", args[2].c_str());
    return 1;
  }
  if (args.size() == 2 && args[0] == "--icons") return gfx::WriteIcons(args[1]) ? 0 : 1;
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    std::fprintf(stderr,
                 "usage: krellix_gen_art <output folder>\n"
                 "       krellix_gen_art --contact-sheet <picture folder> <sheet.png>\n"
                 "       krellix_gen_art --icons <output folder>\n");
    return 2;
  }
  std::error_code made;
  std::filesystem::create_directories(args[0], made);
  // Each picture depends on nothing but itself, so they are painted side by side.
  const auto& catalogue = gfx::Catalogue();
  std::vector<int> failed(catalogue.size(), 0);
  std::vector<std::thread> workers;
  for (size_t i = 0; i < catalogue.size(); ++i)
    workers.emplace_back([&, i] {
      const gfx::CatalogueEntry& e = catalogue[i];
      const gfx::Picture p = e.paint();
      if (p.width != e.width || p.height != e.height || p.alpha != e.alpha) {
        std::fprintf(stderr, "krellix_gen_art: %s came out %dx%d\n", e.file, p.width, p.height);
        failed[i] = 1;
      } else if (!gfx::WritePng(args[0] + "/" + e.file, p)) {
        std::fprintf(stderr, "krellix_gen_art: cannot write %s/%s\n", args[0].c_str(), e.file);
        failed[i] = 1;
      }
    });
  for (std::thread& t : workers) t.join();
  for (int f : failed)
    if (f) return 1;
  return 0;
}
