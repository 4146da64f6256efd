/* A small extender with two functions:
 *
 *   AddExtender("words.dll")
 *   Echo(WordCount("one two three"))   ; 3
 *   Echo(WordReverse("abc"))           ; cba
 */
#include <orn/extender.h>
#include <string.h>

enum { kVersion = 1, kLevel = 4 };
enum { kWordCount, kWordReverse, kFunctionCount };

static const KeywordEntry kFunctions[kFunctionCount] = {
    {kWordCount, ORN_KIND_FUNCTION, ORN_ARG_STRING, ORN_COUNTS(1, 0), 9, "wordcount"},
    {kWordReverse, ORN_KIND_FUNCTION, ORN_ARG_STRING, ORN_COUNTS(1, 0), 11, "wordreverse"},
};

static int CountWords(const char* text) {
  int count = 0;
  for (; *(text += strspn(text, " \t")); text += strcspn(text, " \t")) ++count;
  return count;
}

static int Reverse(const char* text, AnswerProc* answer, ExtenderServices* services) {
  char* copy = _strdup(text);
  const ExtenderValue value = {.flags = ORN_STRING, .pointer = copy ? _strrev(copy) : "100: Out of memory"};
  const int status = answer(copy ? ORN_STATUS_OK : ORN_STATUS_SEVERE_ERROR, NULL, services, &value);
  free(copy);
  return status;
}

__declspec(dllexport) ExtenderQuery ORNExtenderQuery;
__declspec(dllexport) HostEntry ORNExtender2;

int ORNExtenderQuery(int request, void* buffer, int size) {
  (void)buffer, (void)size;
  return request == ORN_QUERY_VERSION ? kVersion : kLevel;
}

int ORNExtender2(HWND window, uint64_t hostValue, uint32_t interfaceWord, uint32_t request, AnswerProc* answer,
                 ExtenderServices* services, uint32_t* context, ExtenderValue* arguments, int count,
                 ExtenderValue* result) {
  (void)window, (void)hostValue, (void)interfaceWord, (void)context, (void)result;
  switch ((int32_t)request) {
    case ORN_REQUEST_ENUMERATE: /* the row to fill and its index stand in for the arguments and their count */
      if (count >= kFunctionCount) return ORN_ENUMERATE_DONE;
      memcpy(arguments, &kFunctions[count], sizeof(KeywordEntry));
      return ORN_ENUMERATE_FILLED;
    case kWordCount:
      return answer(ORN_STATUS_OK, NULL, services,
                    &(ExtenderValue){.flags = ORN_INT, .integer = CountWords(arguments[0].pointer)});
    case kWordReverse:
      return Reverse(arguments[0].pointer, answer, services);
    default: /* nothing to set up or to close */
      return ORN_STATUS_OK;
  }
}
