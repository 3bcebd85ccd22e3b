// krellix_gen_art <folder>: paints the game's 17 pictures into the folder.
// krellix_gen_art --contact-sheet <folder> <sheet.png>: shows a folder of pictures on one sheet.
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "pictures.h"

namespace gfx {

const std::vector<CatalogueEntry>& Catalogue() {
  static const std::vector<CatalogueEntry> entries = {
      {"logo_lge.png", 480, 320, 480, 320, 1, true, PaintLogoLarge},
      {"ship.png", 64, 32, 64, 32, 1, true, PaintShip},
      {"life.png", 32, 16, 32, 16, 1, true, PaintLife},
      {"alien.png", 128, 32, 32, 32, 4, true, PaintAlien},
      {"bomb.png", 12, 12, 12, 12, 1, true, PaintBomb},
      {"bullet.png", 8, 16, 8, 16, 1, true, PaintBullet},
      {"digits.png", 160, 64, 32, 32, 10, true, PaintDigits},
      {"font.png", 120, 128, 24, 16, 40, true, PaintFont},
      {"stars.png", 24, 8, 8, 8, 3, true, PaintStars},
      {"explosion.png", 128, 96, 32, 32, 10, true, PaintExplosion},
      {"title.png", 486, 74, 486, 74, 1, true, PaintTitle},
      {"logo_sml.png", 128, 85, 128, 85, 1, true, PaintLogoSmall},
      {"presents.png", 332, 56, 332, 56, 1, true, PaintPresents},
      {"load_title.png", 458, 200, 458, 200, 1, true, PaintLoadTitle},
      {"space.png", 1024, 768, 1024, 768, 1, false, PaintSpace},
      {"bonus.png", 64, 64, 32, 32, 4, true, PaintBonus},
      {"bonusMasks.png", 64, 64, 32, 32, 4, true, PaintBonusMasks},
  };
  return entries;
}

}  // namespace gfx

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "--contact-sheet") {
    if (gfx::WriteContactSheet(args[1], args[2])) return 0;
    std::fprintf(stderr, "krellix_gen_art: cannot write %s\n", args[2].c_str());
    return 1;
  }
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    std::fprintf(stderr,
                 "usage: krellix_gen_art <output folder>\n"
                 "       krellix_gen_art --contact-sheet <picture folder> <sheet.png>\n");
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
