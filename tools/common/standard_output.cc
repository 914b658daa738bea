#include "standard_output.h"

#include <cerrno>
#include <cstring>
#include <ios>
#include <streambuf>

namespace toolcli {
namespace {

// Marks a stream whose failure has been reported, so that it is reported once.
int reportedSlot() {
  static const int slot = std::ios_base::xalloc();
  return slot;
}

// The reason OutputReasonKeeper kept for a stream, 0 when none.
int reasonSlot() {
  static const int slot = std::ios_base::xalloc();
  return slot;
}

}  // namespace

// Passes every character on to the stream's own buffer at once (it holds none itself), and
// notes errno when that buffer refuses one.
class OutputReasonKeeper::Buffer : public std::streambuf {
 public:
  Buffer(std::streambuf* inner, std::ostream& out) : inner_(inner), out_(out) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? 0 : c;
    errno = 0;
    const int_type written = inner_->sputc(traits_type::to_char_type(c));
    if (traits_type::eq_int_type(written, traits_type::eof())) keep();
    return written;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    errno = 0;
    const std::streamsize written = inner_->sputn(text, count);
    if (written < count) keep();
    return written;
  }
  int sync() override {
    errno = 0;
    const int result = inner_->pubsync();
    if (result != 0) keep();
    return result;
  }

 private:
  void keep() {
    long& reason = out_.iword(reasonSlot());
    if (reason == 0) reason = errno;
  }

  std::streambuf* inner_;
  std::ostream& out_;
};

OutputReasonKeeper::OutputReasonKeeper(std::ostream& out)
    : out_(out), original_(out.rdbuf()), buffer_(new Buffer(original_, out)) {
  out_.rdbuf(buffer_);
}

OutputReasonKeeper::~OutputReasonKeeper() {
  out_.rdbuf(original_);  // clears the state: the program is ending
  delete buffer_;
}

bool flushOutput(std::ostream& out, std::ostream& err, const std::string& program) {
  errno = 0;
  out.flush();
  if (out.good()) return true;
  long& reported = out.iword(reportedSlot());
  if (reported != 0) return false;
  reported = 1;
  const int kept = static_cast<int>(out.iword(reasonSlot()));
  const int reason = kept != 0 ? kept : errno;
  err << program << ": cannot write standard output";
  if (reason != 0) err << ": " << std::strerror(reason);
  err << "\n";
  err.flush();
  return false;
}

int finishOutput(int status, std::ostream& out, std::ostream& err, const std::string& program) {
  return flushOutput(out, err, program) ? status : kExitOutputFailed;
}

}  // namespace toolcli
