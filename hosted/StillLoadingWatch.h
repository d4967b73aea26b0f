// The bounded wait for a page that never finishes: a page whose document is parsed but whose load
// has not finished a few seconds after it was shown (a picture that never answers, a stream that
// never ends) is read and analysed as it is; the read of the finished page follows when it
// finishes.
#pragma once

#include <functional>

namespace velmora {

class StillLoadingWatch {
 public:
  // `loading` says whether the page still loads; `readEarly` reads it as it is.
  StillLoadingWatch(std::function<bool()> loading, std::function<void()> readEarly)
      : loading_(std::move(loading)), readEarly_(std::move(readEarly)) {}
  ~StillLoadingWatch() { Stop(); }
  StillLoadingWatch(const StillLoadingWatch&) = delete;
  StillLoadingWatch& operator=(const StillLoadingWatch&) = delete;

  // The page is now the one shown: the wait starts.
  void Start();
  // Its load ended, or another began: the wait is over.
  void Stop();
  // The page's document has been parsed: read it now when the wait ran out already.
  void Parsed();

  static constexpr unsigned kSeconds = 3;

 private:
  static int on_timeout(void* data);

  std::function<bool()> loading_;
  std::function<void()> readEarly_;
  unsigned timer_ = 0;
  bool parsed_ = false;      // the page's document has been parsed
  bool readWanted_ = false;  // read as soon as it is parsed: it keeps loading
};

}  // namespace velmora
