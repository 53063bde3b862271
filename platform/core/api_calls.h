// Calls of the API's functions, counted by name, so that tests and
// benchmarks can show what a piece of work costs in calls. A function
// counts itself with count_api_call<"Name">() (one counter per function,
// made on its first call, with no allocation).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

class ApiCallCounter {
public:
  explicit ApiCallCounter(const char* function);
  ApiCallCounter(const ApiCallCounter&) = delete;
  ApiCallCounter& operator=(const ApiCallCounter&) = delete;

  void count() { ++m_calls; }

private:
  friend uint64_t api_calls(std::string_view function);
  friend void reset_api_calls();

  const char* m_function;
  uint64_t m_calls { 0 };
  ApiCallCounter* m_next;
};

// The calls of that function since the last reset (0 for one never called).
uint64_t api_calls(std::string_view function);
void reset_api_calls();

template <size_t N>
struct FunctionName {
  constexpr FunctionName(const char (&name)[N])
  {
    for (size_t i = 0; i < N; ++i)
      text[i] = name[i];
  }
  char text[N] {};
};

template <FunctionName Name>
void count_api_call()
{
  static ApiCallCounter counter(Name.text);
  counter.count();
}

}
