/*
 * Masks unwanted parts of a name with "*" by passing it through a chain of filters, each working
 * on the previous one's result. The character filter accepts only upper-case letters, so text has
 * to be upper-cased before it enters the default chain.
 */
#include "screens/roster/NameFilters.h"

namespace slugrace {

namespace {

char Folded(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  switch (c) {
    case '0': return 'O';
    case '1': return 'I';
    case '3': return 'E';
    case '4': return 'A';
    case '5': return 'S';
    case '7': return 'T';
    default: return c;
  }
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string WordListFilter::Filter(std::string_view text) const {
  std::string out(text);
  std::string folded(text);
  // Folding swaps one byte for one byte, so an index found in the folded copy is valid in the
  // output too.
  for (char& c : folded) c = Folded(c);
  for (const std::string& word : words_) {
    if (word.empty()) continue;
    for (std::size_t at = folded.find(word); at != std::string::npos; at = folded.find(word, at + 1)) {
      const std::size_t end = at + word.size();
      // Neighbours are tested after folding: "HELL0" reads as "HELLO" and is spared, while "HELL2"
      // becomes "****2".
      if (wholeWords_ && ((at > 0 && IsLetter(folded[at - 1])) || (end < folded.size() && IsLetter(folded[end]))))
        continue;
      // Only the output is masked; the folded copy stays whole, so overlapping words are still
      // found.
      for (std::size_t i = at; i < end; ++i) out[i] = '*';
    }
  }
  return out;
}

std::string NameCharacterFilter::Filter(std::string_view text) const {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // One mask per character: a UTF-8 sequence is its lead byte and the continuation bytes after it.
    std::size_t n = 1;
    // A two-byte letter such as "É" gives one "*", while a stray continuation byte gets its own.
    if (c >= 0xC0)
      while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '-' || c == '_';
    out += ok ? static_cast<char>(c) : '*';
    i += n;
  }
  return out;
}

NameFilterList DefaultNameFilters() {
  return {std::make_shared<NameCharacterFilter>(),
          std::make_shared<WordListFilter>(
              std::vector<std::string>{"HELL", "DAMN", "DUMB", "KILL", "HATE", "UGLY", "JERK", "SUCK", "BUTT", "FART",
                                       "NERD", "DIE"},
              true),
          std::make_shared<WordListFilter>(
              std::vector<std::string>{"STUPID", "IDIOT", "MORON", "LOSER", "POOP", "CRAP", "DUMMY", "STINK", "SLIMEBALL"},
              false)};
}

std::string ApplyNameFilters(const NameFilterList& filters, std::string_view text) {
  std::string out(text);
  // Null entries are skipped.
  for (const auto& f : filters)
    if (f) out = f->Filter(out);
  return out;
}

std::string UpperName(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace slugrace
