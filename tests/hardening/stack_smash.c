/* Overwrites its own stack past a local array when given an argument, and
   says whether it got past that; an exception filter of its own says
   whether any handler of the program ran. Built with the stack protector
   and the runtime part of the shipped images (pehardening/stack_guard.c). */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static LONG WINAPI TellHandlerRan(EXCEPTION_POINTERS* exception)
{
  printf("a handler of the program ran: %08lx\n", (unsigned long)exception->ExceptionRecord->ExceptionCode);
  fflush(stdout);
  return EXCEPTION_EXECUTE_HANDLER;
}

static const char kText[] = "a text far longer than the eight bytes of the array";

__attribute__((noinline)) static void CopyIntoEightBytes(size_t length)
{
  char buffer[8];
  memcpy(buffer, kText, length);
  printf("copied %.4s\n", buffer);
}

int main(int argc, char** argv)
{
  (void)argv;
  SetUnhandledExceptionFilter(TellHandlerRan);
  CopyIntoEightBytes(argc > 1 ? sizeof kText : 4);
  printf("returned normally\n");
  return 0;
}
