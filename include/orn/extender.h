/* What only extenders need: libraries that AddExtender loads to add functions to the language. docs/extenders.md
 * shows how to write one. From level 4 up the entry point has the type HostEntry. */
#ifndef ORN_EXTENDER_H
#define ORN_EXTENDER_H

#include "orn/orn.h"

/* The optional export ORNExtenderQuery or ORNExtenderQueryW. Without one the version is 0 and the level 1. */
typedef int ExtenderQuery(int request, void* buffer, int size);
enum {
  ORN_QUERY_VERSION = 1, /* buffer: room for a text, which is not used. Gives the extender's version. */
  ORN_QUERY_LEVEL = 2    /* buffer: the levels that the engine speaks, as int32_t. Gives the one chosen. */
};

/* The engine adds ORN_LEVEL_WIDE to the answer of ORNExtenderQueryW. */
enum { ORN_HIGHEST_LEVEL = 5, ORN_LEVEL_WIDE = 100000, ORN_MAX_FUNCTION_NUMBER = 9999 };

/* Requests other than function numbers. They arrive in all 32 bits, with a buffer and a number in place of the
   arguments and their count. */
enum {
  ORN_REQUEST_INITIALIZE = -1, /* a buffer of 256 characters for an error text, and 256; a negative status refuses */
  ORN_REQUEST_ENUMERATE = -2,  /* the row to fill, and its index */
  ORN_REQUEST_CLOSE = -3,
  ORN_REQUEST_ENUMERATE_V1 = 98,
  ORN_REQUEST_CLOSE_V1 = 99
};
enum { ORN_ENUMERATE_FAILED = -1, ORN_ENUMERATE_DONE = 0, ORN_ENUMERATE_FILLED = 1 };

/* The row that ORNExtender2W fills. */
typedef struct KeywordEntryW {
  int32_t id;
  int32_t kind;
  uint64_t argumentTypes;
  uint32_t counts;
  uint16_t nameLength;
  wchar_t name[37];
} KeywordEntryW;
ORN_ASSERT_SIZE(KeywordEntryW, 96);
ORN_ASSERT_OFFSET(KeywordEntryW, name, 22);

/* ---- Levels 2 and 3 ---- */

/* An argument, an answer or an element of an array. Only an element names its text by a heap offset. */
typedef struct ExtArgCompact {
  union {
    struct {
      double real;
      int32_t integer;
      uint32_t flags;
    };
    struct { /* with the flags ORN_ARRAY */
      uint16_t sizes[ORN_MAX_DIMENSIONS];
      uint8_t dimensions;
      uint8_t option;
    };
  };
  union {
    const char* text;
    uint64_t textOffset;
    struct ExtArgCompact* elements;
  };
} ExtArgCompact, ExtArrayCopy;
ORN_ASSERT_SIZE(ExtArgCompact, 24);
ORN_ASSERT_OFFSET(ExtArgCompact, integer, 8);
ORN_ASSERT_OFFSET(ExtArgCompact, flags, 12);
ORN_ASSERT_OFFSET(ExtArgCompact, text, 16);
ORN_ASSERT_OFFSET(ExtArrayCopy, dimensions, 10);
ORN_ASSERT_OFFSET(ExtArrayCopy, option, 11);

typedef int AnswerProcV2(int status, void* reserved, ExtenderServices* services, const ExtArgCompact* answer);

/* ---- Level 1 ---- */

typedef struct KeywordEntryV1 {
  int16_t number;
  int16_t kind;
  uint16_t counts;
  uint16_t unused;
  uint16_t nameLength;
  char name[46];
} KeywordEntryV1;
ORN_ASSERT_SIZE(KeywordEntryV1, 56);
ORN_ASSERT_OFFSET(KeywordEntryV1, nameLength, 8);
ORN_ASSERT_OFFSET(KeywordEntryV1, name, 10);

enum { ORN_SHORT_SERVICES_VERSION = 1003 };

/* Handed over during enumeration only. */
typedef struct ExtenderServicesShort {
  uint32_t version;
  uint32_t size;
  DllServicesProc* dllServices;
  HGLOBAL engine;
  HANDLE runAsToken;
  HWND dialogOwner;
} ExtenderServicesShort;
ORN_ASSERT_SIZE(ExtenderServicesShort, 40);

/* Any other kind answers the text. */
enum { ORN_ANSWER_INT = 0, ORN_ANSWER_TEXT = 1, ORN_ANSWER_FLOAT_TEXT = 2 };
typedef int AnswerProcV1(int status, void* reserved, ExtenderServices* services, int kind, int32_t integer,
                         const char* text);

#endif
