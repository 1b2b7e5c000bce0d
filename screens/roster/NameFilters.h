#pragma once
// The filters a player's new name goes through before it is sent: each returns the name with
// what it rejects masked by "*", so a caller only has to look for "*". Names are upper case
// by then; the word lists are our own and small on purpose (a friendly game, not a censor).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace slugrace {

class TextFilter {
 public:
  virtual ~TextFilter() = default;
  virtual std::string Filter(std::string_view text) const = 0;
};

// Masks listed words. Letters written as look-alike digits ("P00P") match too. With
// `wholeWords` a word only counts between non-letters, so "HELL" spares "HELLO".
class WordListFilter : public TextFilter {
 public:
  WordListFilter(std::vector<std::string> words, bool wholeWords) : words_(std::move(words)), wholeWords_(wholeWords) {}
  std::string Filter(std::string_view text) const override;

 private:
  std::vector<std::string> words_;
  bool wholeWords_;
};

// Masks every character outside A-Z, 0-9, space, '.', '-' and '_' (one "*" per character, so
// a name with letters the game's font may lack, or control bytes, never gets through).
class NameCharacterFilter : public TextFilter {
 public:
  std::string Filter(std::string_view text) const override;
};

using NameFilterList = std::vector<std::shared_ptr<const TextFilter>>;

// Ours: the characters first, then whole words, then words hidden inside longer ones.
NameFilterList DefaultNameFilters();
// Through every filter in order.
std::string ApplyNameFilters(const NameFilterList& filters, std::string_view text);
// ASCII letters to upper case; other bytes as they are.
std::string UpperName(std::string_view text);

}  // namespace slugrace
