#pragma once
// Inside the raw-file reader: the spectra of a run shared out among readers that read at once.
// Each reader has a range of its own, read from its start; one done with its range takes over
// the second half of what is left of the largest range, so that a reader that started late or
// was held up holds up no other. Every spectrum is handed out once, and within a range in file
// order: a reader jumps in the file only when it takes a range over.

#include <cstddef>
#include <mutex>
#include <vector>

namespace zar::rawfile {

class ScanRanges {
  public:
    // Ranges a reader takes over only when at least this many spectra are left in them: a jump
    // in the file costs more than a few spectra.
    static constexpr std::size_t kLeastTakenOver = 8;

    // `count` spectra in as many ranges as `readers`, of about the same size, in file order.
    ScanRanges(std::size_t count, std::size_t readers);

    // The next spectrum of reader k's range; false when its range is done.
    bool next(std::size_t k, std::size_t& index);
    // Reader k stops (a spectrum of its range cannot be read): the rest of its range is handed
    // out to no one.
    void stop(std::size_t k);
    // Gives reader k the second half of what is left of the largest range; false when no range
    // has kLeastTakenOver spectra left.
    bool takeOver(std::size_t k);

  private:
    struct Range {
        std::size_t next;  // the first spectrum not handed out yet
        std::size_t end;
    };
    std::mutex mutex_;
    std::vector<Range> ranges_;
};

}  // namespace zar::rawfile
