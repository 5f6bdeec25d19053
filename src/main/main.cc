#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::signal(SIGPIPE, SIG_IGN);
  std::fputs("error: not built yet\n", stderr);
  return 1;
}
