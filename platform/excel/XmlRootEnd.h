#pragma once
// Whether an XML text, fed piece by piece, reaches the end of its root element. Tags are
// counted, not checked: what is read back here was written by a library, and a write that
// failed leaves it cut short, which is what this finds. Much faster than a full parse, which
// took a third of a large export.

#include <cstddef>

namespace zar {

class XmlRootEnd {
  public:
    void Feed(const char* data, std::size_t size);

    // The root element has ended, every tag, comment and declaration is closed, and nothing but
    // white space follows.
    bool RootEnded() const;

  private:
    enum class State {
        Text,
        Open,
        StartTag,
        Quoted,
        EndTag,
        Bang,
        Comment,
        Section,
        Declaration,
        Instruction
    };
    void Take(char c);

    State state_ = State::Text;
    char quote_ = 0;
    char last_ = 0;
    char beforeLast_ = 0;
    int bangChars_ = 0;
    bool slash_ = false;
    long depth_ = 0;
    bool rootEnded_ = false;
    bool broken_ = false;
};

}  // namespace zar
