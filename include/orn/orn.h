/* The C interface of the ORN engine, for hosts and extenders. docs/embedding.md shows how to use it. */
#ifndef ORN_ORN_H
#define ORN_ORN_H

#include <windows.h>

#include <assert.h>
#include <oaidl.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define ORN_EXTERN_C extern "C"
#else
#define ORN_EXTERN_C
#endif

#ifdef ORN_BUILDING_ENGINE
#define ORN_API ORN_EXTERN_C __declspec(dllexport)
#else
#define ORN_API ORN_EXTERN_C __declspec(dllimport)
#endif

#define ORN_ASSERT_SIZE(record, size) static_assert(sizeof(record) == (size), "size of " #record)
#define ORN_ASSERT_OFFSET(record, field, offset) static_assert(offsetof(record, field) == (offset), #record "." #field)

/* The state of one engine instance. The host allocates it and knows only its size. */
typedef struct BDS BDS;

/* ---- Values ---- */

/* Type flags. A conversion adds a form and keeps the old one, so several may be set at once. */
enum {
  ORN_UNDEFINED = 0,
  ORN_INT = 1,
  ORN_STRING = 2,
  ORN_FILE = 5,
  ORN_UNINITIALIZED = 8,
  ORN_FLOAT = 0x20,
  ORN_BINBUF = 0x41,
  ORN_UNICODE = 0x80,
  ORN_ARRAY = 0x100,
  ORN_VARIANT = 0x200,
  ORN_COMOBJ = 0x600,
  ORN_COMTEMP = 0x800,
  ORN_UNICODE_AT_INTEGER = 0x1000 /* in answers only: the integer field holds the address of a 16-bit text */
};

typedef struct ArrayBlock ArrayBlock;

/* A value as variables and array cells hold it. Texts are offsets from the base of the string heap; 0 is none. */
typedef struct ValueCell {
  VARIANT variant;
  double real;
  int32_t integer;
  uint32_t flags;
  union {
    uint64_t text;
    ArrayBlock* array;
  };
  uint64_t wideText;
} ValueCell;
ORN_ASSERT_SIZE(ValueCell, 56);
ORN_ASSERT_OFFSET(ValueCell, real, 24);
ORN_ASSERT_OFFSET(ValueCell, integer, 32);
ORN_ASSERT_OFFSET(ValueCell, flags, 36);
ORN_ASSERT_OFFSET(ValueCell, text, 40);
ORN_ASSERT_OFFSET(ValueCell, wideText, 48);

enum { ORN_NO_SLOT = 0xFFFF, ORN_ARRAY_CELL_SLOT = 0xFFFE, ORN_NO_LEVEL = -1 };

/* A value with a note of where it was read from. */
typedef struct resultants {
  ValueCell cell;
  uint64_t unused;
  ValueCell* sourceCell;
  uint16_t slot;
  int16_t level;
} resultants;
ORN_ASSERT_SIZE(resultants, 80);
ORN_ASSERT_OFFSET(resultants, sourceCell, 64);
ORN_ASSERT_OFFSET(resultants, slot, 72);
ORN_ASSERT_OFFSET(resultants, level, 74);

enum { ORN_MAX_NAME_LENGTH = 30, ORN_MARK_GLOBAL = 1 };

/* One slot of a variable table. The slot is free when its flags are 0. */
typedef struct VariableRecord {
  ValueCell cell;
  uint32_t unused;
  char name[ORN_MAX_NAME_LENGTH + 1];
  uint8_t marks;
} VariableRecord;
ORN_ASSERT_SIZE(VariableRecord, 96);
ORN_ASSERT_OFFSET(VariableRecord, name, 60);
ORN_ASSERT_OFFSET(VariableRecord, marks, 91);

enum { ORN_MAX_DIMENSIONS = 5 };

/* The header of an array. Its cells follow it in row-major order. */
struct ArrayBlock {
  uint32_t sizes[ORN_MAX_DIMENSIONS];
  uint8_t dimensions;
  uint8_t option;
  uint16_t zero;
  ValueCell* cells;
  uint32_t cellCount;
  uint32_t cellBytes;
  uint32_t zeros[2];
};
ORN_ASSERT_SIZE(ArrayBlock, 48);
ORN_ASSERT_OFFSET(ArrayBlock, dimensions, 20);
ORN_ASSERT_OFFSET(ArrayBlock, option, 21);
ORN_ASSERT_OFFSET(ArrayBlock, cells, 24);
ORN_ASSERT_OFFSET(ArrayBlock, cellCount, 32);
ORN_ASSERT_OFFSET(ArrayBlock, cellBytes, 36);

/* The host's account of the string heap. The engine writes committedStart and committedBytes when it commits more
   memory, and only when `valid` is not 0. */
typedef struct HeapRecord {
  uint8_t valid; /* must not be 0 */
  uint8_t hostData1[15];
  void* committedStart;
  uint8_t hostData2[416];
  uint64_t committedBytes;
} HeapRecord;
ORN_ASSERT_SIZE(HeapRecord, 448);
ORN_ASSERT_OFFSET(HeapRecord, committedStart, 16);
ORN_ASSERT_OFFSET(HeapRecord, committedBytes, 440);

/* ---- Keywords ---- */

enum {
  ORN_KIND_OPERATOR = 0,
  ORN_KIND_UNARY_OPERATOR = 1,
  ORN_KIND_FUNCTION = 2,
  ORN_KIND_CONSTANT = 3,
  ORN_KIND_STATEMENT = 4,
  ORN_KIND_COMPARISON = 5,
  ORN_KIND_FORM = 6,
  ORN_KIND_STRUCTURE = 8,
  ORN_KIND_DISABLED = 0x2000 /* added to any kind */
};

/* What an argument is converted to before the call. */
enum {
  ORN_ARG_INT = 0,
  ORN_ARG_STRING = 1,
  ORN_ARG_FLOAT = 2,
  ORN_ARG_ARRAY = 3,
  ORN_ARG_VARIANT = 4,
  ORN_ARG_UNICODE = 5,
  ORN_ARG_CALL_TEXT = 6, /* 16-bit when any such argument of the call is */
  ORN_ARG_SYSTEM_TEXT = 7,
  ORN_ARG_SYSTEM_CALL_TEXT = 8,
  ORN_ARG_ANY = 15
};

enum { ORN_MAX_ARGUMENTS = 16, ORN_OWN_ARGUMENTS = 255 };

/* One row of a keyword table. The host's table ends with a row whose name length is 0. */
typedef struct KeywordEntry {
  int32_t id;
  int32_t kind;
  uint64_t argumentTypes; /* four bits for each argument, the first one lowest */
  uint32_t counts;        /* ORN_COUNTS(required, optional); for a constant, its value */
  uint16_t nameLength;
  char name[34]; /* lower case */
} KeywordEntry;
ORN_ASSERT_SIZE(KeywordEntry, 56);
ORN_ASSERT_OFFSET(KeywordEntry, kind, 4);
ORN_ASSERT_OFFSET(KeywordEntry, argumentTypes, 8);
ORN_ASSERT_OFFSET(KeywordEntry, counts, 16);
ORN_ASSERT_OFFSET(KeywordEntry, nameLength, 20);
ORN_ASSERT_OFFSET(KeywordEntry, name, 22);

#define ORN_COUNTS(required, optional) ((uint32_t)(required) | (uint32_t)(optional) << 8)

/* ---- Calls into the host and into extenders ---- */

/* An argument or an answer. */
typedef struct ExtenderValue {
  VARIANT variant;
  double real;
  int32_t integer;
  uint32_t flags;
  const void* pointer;     /* the text (8-bit in the host's arguments), or the ArrayBlock */
  const wchar_t* wideText; /* in the host's arguments: the 16-bit text, when the value has one */
} ExtenderValue;
ORN_ASSERT_SIZE(ExtenderValue, 56);
ORN_ASSERT_OFFSET(ExtenderValue, real, 24);
ORN_ASSERT_OFFSET(ExtenderValue, integer, 32);
ORN_ASSERT_OFFSET(ExtenderValue, flags, 36);
ORN_ASSERT_OFFSET(ExtenderValue, pointer, 40);

typedef int64_t DllServicesProc(HGLOBAL engine, int code, char* text1, char* text2, int64_t number, void* pointer);

/* The callbacks of ExtenderServices. `size` is that of an ExtenderValue. All but the one for binary buffers give 0, or
   one of the refusals that docs/extenders.md lists. */
enum { ORN_ACCESS_GET = 1, ORN_ACCESS_SET, ORN_ACCESS_DELETE, ORN_ACCESS_GET_WIDE, ORN_ACCESS_GET_AS_STORED };
typedef int VarAccessProc(HGLOBAL engine, const char* name, ExtenderValue* value, int size, int request);
typedef int VarAccessWProc(HGLOBAL engine, const wchar_t* name, ExtenderValue* value, int size, int request);
typedef int ArrayElementProc(HGLOBAL engine, const ExtenderValue* array, uint32_t s1, uint32_t s2, uint32_t s3,
                             uint32_t s4, uint32_t s5, ExtenderValue* element, int size, int request);
typedef int ArraySwapProc(HGLOBAL engine, const ExtenderValue* array, int size, uint32_t a1, uint32_t a2, uint32_t a3,
                          uint32_t a4, uint32_t a5, uint32_t b1, uint32_t b2, uint32_t b3, uint32_t b4, uint32_t b5);
typedef int ArrayConvertProc(HGLOBAL engine, const ExtenderValue* array, int size);
typedef int AddErrorInfoProc(HGLOBAL engine, const char* text);

/* `info` is an ArrayDescription, five sizes, an ExtenderValue and nothing, in this order of the requests. */
enum { ORN_ARRAY_DESCRIBE = 1, ORN_ARRAY_CREATE, ORN_ARRAY_FILL, ORN_ARRAY_FREE };
typedef int ArrayInfoProc(HGLOBAL engine, ExtenderValue* array, int size, void* info, int infoSize, int request);

typedef struct ArrayDescription {
  uint32_t sizes[ORN_MAX_DIMENSIONS];
  uint8_t dimensions;
  uint8_t option;
  uint32_t cellCount;
  uint32_t cellBytes;
} ArrayDescription;
ORN_ASSERT_SIZE(ArrayDescription, 32);
ORN_ASSERT_OFFSET(ArrayDescription, cellCount, 24);

enum {
  ORN_BUFFER_ALLOCATE = 1,
  ORN_BUFFER_FREE,
  ORN_BUFFER_ADDRESS,
  ORN_BUFFER_END,
  ORN_BUFFER_SIZE,
  ORN_BUFFER_SET_END
};
typedef int64_t BinaryBufferProc(HGLOBAL engine, int buffer, int64_t bytes, int request);

enum { ORN_SERVICES_VERSION = 1010 };

/* Handed to the callee with every call, and valid until it returns. */
typedef struct ExtenderServices {
  BDS* bds;
  resultants* result;
  uint32_t version;
  uint32_t size;
  DllServicesProc* dllServices;
  HGLOBAL engine;
  HANDLE runAsToken;
  HWND dialogOwner;
  VarAccessProc* varAccess;
  ArrayElementProc* arrayElement;
  ArrayInfoProc* arrayInfo;
  AddErrorInfoProc* addErrorInfo;
  BinaryBufferProc* binaryBuffer;
  VarAccessWProc* varAccessW;
  ArrayConvertProc* arrayToAnsi;
  ArrayConvertProc* arrayToWide;
  ArraySwapProc* arraySwap;
} ExtenderServices;
ORN_ASSERT_SIZE(ExtenderServices, 128);
ORN_ASSERT_OFFSET(ExtenderServices, result, 8);
ORN_ASSERT_OFFSET(ExtenderServices, version, 16);
ORN_ASSERT_OFFSET(ExtenderServices, size, 20);
ORN_ASSERT_OFFSET(ExtenderServices, dllServices, 24);
ORN_ASSERT_OFFSET(ExtenderServices, engine, 32);
ORN_ASSERT_OFFSET(ExtenderServices, runAsToken, 40);
ORN_ASSERT_OFFSET(ExtenderServices, dialogOwner, 48);
ORN_ASSERT_OFFSET(ExtenderServices, varAccess, 56);

/* What a callee returns. Anything from 0 up is success. */
enum {
  ORN_STATUS_OK = 0,
  ORN_STATUS_MINOR_ERROR = -1,
  ORN_STATUS_MODERATE_ERROR = -2,
  ORN_STATUS_SEVERE_ERROR = -3,
  ORN_STATUS_RESULT_NOT_STORED = -4,
  ORN_STATUS_CANCEL = -5,
  ORN_STATUS_STOP = -6,
  ORN_STATUS_ARRAY_NOT_CREATED = -7
};

/* Delivers the callee's result or, with a negative status, its error text. Returns the status to pass on. */
typedef int AnswerProc(int status, void* reserved, ExtenderServices* services, const ExtenderValue* answer);

/* The host's callback. The request is the row of its keyword table, or a notice. `context` is null for the host; an
   extender gets 32 bits of its own there. While an extender is loaded, listed or closed, `answer` is null. */
typedef int HostEntry(HWND window, uint64_t hostValue, uint32_t interfaceWord, uint32_t request, AnswerProc* answer,
                      ExtenderServices* services, uint32_t* context, ExtenderValue* arguments, int count,
                      ExtenderValue* result);

/* The engine calls the first two rows of the host's table by number. */
enum { ORN_HOST_ROW_INTCONTROL_8 = 0, ORN_HOST_ROW_VERSION = 1 };

/* Notices, as they arrive in the request, and the bits of ORN_SERVICE_SET_NOTICES that ask for them. */
enum { ORN_NOTICE_PROGRESS = 0xFFFF, ORN_NOTICE_CALL = 0xFFFC, ORN_NOTICE_FILE_CHANGE = 0xFFFB };
enum { ORN_NOTIFY_POLL = 1, ORN_NOTIFY_LINE = 2, ORN_NOTIFY_CALL = 4, ORN_NOTIFY_FILE_CHANGE = 8 };

/* ---- Exports ---- */

enum { ORN_INTERFACE_VERSION = 19, ORN_INTERFACE_WORD = ORN_INTERFACE_VERSION << 8 };

/* Modes of ViReDllInit, in the order in which a host uses them. */
enum {
  ORN_INIT_CHECK_VERSION = 0, /* a: ORN_INTERFACE_WORD. Gives the size of BDS. */
  ORN_INIT_CREATE = 1,        /* b: the host's module; s1: its name. Gives the size of a VariableRecord. */
  ORN_INIT_VARIABLES = 2,     /* window; a: memory handle of the variable table; b: its capacity in slots */
  ORN_INIT_HEAP = 3,          /* a: base of a reserved range; b: bytes committed; s2: the HeapRecord */
  ORN_INIT_DESTROY = 99       /* s2: the HostEntry to use meanwhile */
};

/* Every mode gives 0 on failure. */
ORN_API uint32_t ViReDllInit(HWND window, HGLOBAL engine, uint64_t a, int mode, uint64_t b, const void* s1, void* s2);

/* Runs the script in a moveable block, which is left scrambled. 1 when it ran, whatever its outcome. */
ORN_API int64_t ProcessZuDevBuffer(HWND window, HGLOBAL engine, HGLOBAL script, HostEntry* hostEntry,
                                   const KeywordEntry* hostKeywords);

/* Codes of DLLServices; docs/embedding.md gives their arguments. */
enum {
  ORN_SERVICE_SET_VERSION = 0,
  ORN_SERVICE_SET_VARIABLE = 1,
  ORN_SERVICE_GET_VARIABLE = 2,
  ORN_SERVICE_SET_NOTICES = 3,
  ORN_SERVICE_LAST_ERROR = 4,
  ORN_SERVICE_LAST_RESULT = 5,
  ORN_SERVICE_LINE_OFFSET = 6,
  ORN_SERVICE_STOP = 7,
  ORN_SERVICE_SET_DIALOG_HOOK = 8,
  ORN_SERVICE_DECODE_SCRIPT = 9,
  ORN_SERVICE_PARSE_COMMAND_LINE = 11,
  ORN_SERVICE_SET_ERROR = 13,
  ORN_SERVICE_RUN_CONTROL_BITS = 14,
  ORN_SERVICE_FIND_MENU_ITEM = 15,
  ORN_SERVICE_RUN_DATA_FILE = 16,
  ORN_SERVICE_SAVE_WINDOW_PLACE = 17,
  ORN_SERVICE_PLACE_WINDOW = 18,
  ORN_SERVICE_ACTIVATE_WINDOW = 19,
  ORN_SERVICE_SET_SHOW_HIDDEN = 20,
  ORN_SERVICE_SCRAMBLE = 21,
  ORN_SERVICE_FILE_DELIMITER = 22,
  ORN_SERVICE_SET_LOG_MODE = 23,
  ORN_SERVICE_ENABLE_BUILTINS = 24,
  ORN_SERVICE_LAST_LOGGED_BOX = 25,
  ORN_SERVICE_FILL_BUFFER = 28,
  ORN_SERVICE_VARIABLE_TABLE = 29,
  ORN_SERVICE_SET_WEB_HELP = 30,
  ORN_SERVICE_PING = 31,
  ORN_SERVICE_SET_RUN_AS_TOKEN = 32,
  ORN_SERVICE_UNCOMPRESS = 33,
  ORN_SERVICE_EXIT_REQUESTED = 37,
  ORN_SERVICE_SET_INCLUDE_OPTIONS = 39,
  ORN_SERVICE_SET_SCRIPT_FILE = 40,
  ORN_SERVICE_HEAP_ADDRESS = 41,
  ORN_SERVICE_HEAP_STORE = 42,
  ORN_SERVICE_BUFFER_INFO = 43,
  ORN_SERVICE_POKE_BUFFER = 44,
  ORN_SERVICE_GET_ELEMENT = 45,
  ORN_SERVICE_SET_ELEMENT = 46,
  ORN_SERVICE_ADD_ERROR_INFO = 47,
  ORN_SERVICE_HOST_WINDOW = 48,
  ORN_SERVICE_KEPT_TEXT = 49,
  ORN_SERVICE_VARIANT_INFO = 50,
  ORN_SERVICE_CLAIM = 51,
  ORN_SERVICE_CALL_STACK = 52,
  ORN_SERVICE_CHECK_FILE = 53
};

/* Bits of ORN_SERVICE_RUN_CONTROL_BITS, which a script sets with IntControl 12: no message when the run is stopped,
   and Ctrl+Break ignored. */
enum { ORN_RUN_STOPS_SILENTLY = 4, ORN_RUN_IGNORES_BREAK = 8 };

/* Error numbers with which a run can end although nothing went wrong, or nothing new. 9014, an error that a host
   function or an extender reported, has no name here. */
enum { ORN_END_EXIT = 9000, ORN_END_IN_CALLED_SCRIPT = 9013, ORN_END_IN_FUNCTION = 9015, ORN_END_BY_HOST = 9019 };

ORN_API DllServicesProc DLLServices;
ORN_API AnswerProc RurovAnswer;

/* The remaining exports take the locked BDS. */

/* A block of the string heap, as an offset from its base; 0 when the heap is full. */
ORN_API uint64_t VMalloc(BDS* bds, uint32_t bytes);
ORN_API void VFree(BDS* bds, uint64_t offset);

/* The slot of a variable that has a value, or ORN_NO_SLOT. */
ORN_API uint16_t find_var(BDS* bds, const char* name, int report);

/* For functions that read their own arguments from the current line. The caller owns the texts of the result. */
ORN_API int64_t get_token(BDS* bds);
ORN_API int64_t get_string_token(BDS* bds);
ORN_API int64_t putback(BDS* bds);
ORN_API int ProcessSubExpression(BDS* bds, resultants* result, int allowAssignment, int pointerAssignment,
                                 HGLOBAL handlerContext);

/* The first mode hands over the host's two lines for the about box and gives 0; the second shows the box and gives 1.
 */
enum { ORN_ABOUT_SET_TEXTS = 1, ORN_ABOUT_SHOW = 10 };
ORN_API int DoDllAbout(BDS* bds, HWND owner, int16_t mode, const char* versionLine, const char* unused1,
                       const char* unused2, const char* noticeLine);

/* A message text; returns its length. */
ORN_API int LoadMyString(BDS* bds, HINSTANCE module, uint32_t number, char* buffer, int size);

/* Uses the first `count` sizes. 1 for an array with cells, 0 for an empty one, -1 on failure. */
ORN_API int CreateMyArray(BDS* bds, resultants* result, int32_t d1, uint32_t d2, uint32_t d3, uint32_t d4, uint32_t d5,
                          uint8_t option, int count);

/* The VARTYPE of a name such as "VT_I4" or "date", or -1. The class is 1 for an integer type, 2 for one that scripts
   write as text, and 0 for an unknown name. */
ORN_API int64_t MyVariantStrToNum(const char* name, int* typeClass);

/* Reads "year:month:day" or "year:month:day:hour:minute:second" into the fields; 1 when the text is acceptable. Mode 0
   checks the syntax only, 1 the date and the time, 2 the date, 3 the time. */
ORN_API int ParseYMDHMS(const char* text, int32_t fields[6], int mode, int expandShortYear);

/* Inflates a zlib stream in place and adds a zero byte, so the buffer must hold capacity + 1 bytes. The inflated
   length, or -1 with the buffer unchanged. */
ORN_API int UncompressBuffer(char* buffer, uint32_t compressedLength, uint32_t capacity);

#endif
