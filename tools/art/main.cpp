// slugrace_art: draws every picture of the game into assets/art, or a level's track picture.
//
//   slugrace_art [--out DIR] [--only FAMILY]
//   slugrace_art track LEVEL.json --out BASE [--ppu N] [--margin UNITS] [--border UNITS] [--frames 1-4]
//                      [--theme garden|desert|night]
//   slugrace_art preview OUT.png [--scale N] [--tint RRGGBB] [--over FACE.png] PICTURE.png ...
//   slugrace_art preview-slug OUT.png HEAD.png FACE.png BODY.png RRGGBB
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "tools/art/Art.h"
#include "tools/art/Preview.h"

namespace {

using namespace slugrace::art;

// Returns 2, so a caller can write "return Usage()" and the exit code tells a mistyped command
// line apart from 1, which stands for work that failed.
int Usage() {
  std::cerr << "usage: slugrace_art [--out DIR] [--only FAMILY]\n"
               "       slugrace_art track LEVEL.json --out BASE [--ppu N] [--margin UNITS] [--border UNITS] [--frames 1-4]\n"
               "                    [--theme garden|desert|night]\n"
               "       slugrace_art preview OUT.png [--scale N] [--tint RRGGBB] [--over FACE.png] PICTURE.png ...\n"
               "       slugrace_art preview-slug OUT.png HEAD.png FACE.png BODY.png RRGGBB\n"
               "families: slugs eggs items enemies deco track worlds ui screens\n";
  return 2;
}

// Accepts a number only when the whole text is used up: "32" passes, while "32px" fails because
// strtof stops at the p. On failure *value is left alone.
bool ParseFloat(const char* text, float* value) {
  char* end = nullptr;
  float v = std::strtof(text, &end);
  // Writing !(v > 0) instead of v <= 0 also turns away NaN, since any comparison with NaN is
  // false.
  if (end == text || *end != '\0' || !(v > 0)) return false;
  *value = v;
  return true;
}

// The level must come straight after "track", with the options behind it in any order. Gives 2 for
// a bad command line, 1 when the level cannot be read or drawn, and 0 when the track was rendered.
int RunTrack(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string level = argv[2];
  std::string base;
  TrackRenderOptions opt;
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    // Each option here takes a value, so a lone last word is an error whatever it says. This check
    // also keeps the ++i below inside argv.
    if (i + 1 >= argc) return Usage();
    const char* v = argv[++i];
    if (a == "--out") {
      base = v;
    } else if (a == "--ppu") {
      if (!ParseFloat(v, &opt.pixelsPerUnit)) return Usage();
    } else if (a == "--margin") {
      if (!ParseFloat(v, &opt.margin)) return Usage();
    } else if (a == "--border") {
      if (!ParseFloat(v, &opt.border)) return Usage();
    } else if (a == "--theme") {
      opt.theme = v;
    } else if (a == "--frames") {
      // atoi gives 0 for text that does not start with a number, and the range check below then
      // refuses it.
      opt.frames = std::atoi(v);
      if (opt.frames < 1 || opt.frames > 4) return Usage();
    } else {
      return Usage();
    }
  }
  // This command has no default place to write to, unlike the run that draws the families.
  if (base.empty()) return Usage();
  std::ifstream in(level, std::ios::binary);
  if (!in) {
    std::cerr << "art: cannot read " << level << "\n";
    return 1;
  }
  // The last argument turns exceptions off, so bad JSON comes back as a discarded value and gets
  // its own message instead of ending up in main's catch.
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded()) {
    std::cerr << "art: " << level << " is not JSON\n";
    return 1;
  }
  std::string error;
  if (!RenderTrack(doc, opt, base, &error)) {
    std::cerr << "art: " << level << ": " << error << "\n";
    return 1;
  }
  return 0;
}

// --tint and --over apply to the next picture only.
int RunPreview(int argc, char** argv) {
  if (argc < 4) return Usage();
  PreviewRequest req;
  req.out = argv[2];
  PreviewItem next;
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    // One check covers the three options that take a value, so each ++i below has a word to read.
    if ((a == "--scale" || a == "--tint" || a == "--over") && i + 1 >= argc) return Usage();
    if (a == "--scale") {
      // The scale belongs to the whole request, so it may stand anywhere among the pictures. Zero,
      // negative or non-numeric text becomes 1.
      req.scale = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--tint") {
      next.tint = Hex(static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 16)));
    } else if (a == "--over") {
      next.overlay = argv[++i];
    } else {
      // Any word that is not an option counts as a picture. Its item is stored with the tint and
      // overlay gathered so far, then reset for the next one.
      next.file = a;
      req.items.push_back(next);
      next = PreviewItem{};
    }
  }
  std::string error;
  if (!MakePreview(req, &error)) {
    std::cerr << "art: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

// Picks the command by the first word. Without a known command, the words are read as options for
// drawing the families.
int Run(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "track") {
    int rc = RunTrack(argc, argv);
    if (TTF_WasInit()) TTF_Quit();
    return rc;
  }
  if (argc >= 2 && std::string(argv[1]) == "preview") return RunPreview(argc, argv);
  if (argc >= 2 && std::string(argv[1]) == "preview-slug") {
    // Program name, command and five values make seven words, all required.
    if (argc != 7) return Usage();
    std::string error;
    // The output comes first on the command line but goes in after the three pictures and the
    // colour.
    if (!MakeSlugPreview(argv[3], argv[4], argv[5], Hex(static_cast<std::uint32_t>(std::strtoul(argv[6], nullptr, 16))), argv[2], &error)) {
      std::cerr << "art: " << error << "\n";
      return 1;
    }
    return 0;
  }
  std::string outDir = "assets/art";
  std::string only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      outDir = argv[++i];
    } else if (a == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else {
      return Usage();
    }
  }
  // Families are drawn in this order. A new one needs an entry here and its name in the usage
  // text.
  const std::vector<std::pair<std::string, std::function<void(Writer&)>>> families = {
      {"slugs", DrawSlugs}, {"eggs", DrawEggs},   {"items", DrawItems},   {"enemies", DrawEnemies},
      {"deco", DrawDeco},   {"track", DrawTrackArt}, {"worlds", DrawWorlds}, {"ui", DrawUi}, {"screens", DrawScreens},
  };
  Writer out(outDir);
  // Starts out true when no family was asked for, so only an unknown --only name leads to the
  // usage text.
  bool found = only.empty();
  for (const auto& [name, draw] : families) {
    if (!only.empty() && name != only) continue;
    found = true;
    draw(out);
  }
  if (!found) return Usage();
  // A partial run must not replace the full list of pictures.
  if (only.empty() && !out.WriteManifest()) {
    std::cerr << "art: could not write the manifest\n";
    return 1;
  }
  if (TTF_WasInit()) TTF_Quit();
  // The draw functions in the table hand back no result, so success is asked of the writer once
  // they have all run.
  return out.ok() ? 0 : 1;
}

int main(int argc, char** argv) {
  // Folders that cannot be made or files that cannot be replaced end the run with a message.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "art: " << e.what() << "\n";
    return 1;
  }
}
