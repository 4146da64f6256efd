/* The format of encoded script files. Encoding hides a script from a casual reader; it is not encryption.
 *
 * The first byte names the form. The checked and the protected form begin with a header line: the form, the layout
 * number, "@", eight hexadecimal digits of the check value and a line feed. The body follows; it holds no zero byte. */
#ifndef ORN_ENCODED_SCRIPT_H
#define ORN_ENCODED_SCRIPT_H

#include <stddef.h>
#include <stdint.h>

enum { ORN_FORM_CHECKED = 1, ORN_FORM_PROTECTED = 2, ORN_FORM_UNCHECKED = 3 };
enum { ORN_ENCODED_LAYOUT = 1, ORN_ENCODED_HEADER_SIZE = 12 };

/* The header, as a printf format for the form and the check value. */
#define ORN_ENCODED_HEADER_FORMAT "%c\x01@%08X\n"

static inline int OrnIsEncodedForm(char first) { return first >= ORN_FORM_CHECKED && first <= ORN_FORM_UNCHECKED; }

/* The check value of a plain body: 32-bit FNV-1a. */
static inline uint32_t OrnCheckValue(const char* bytes, size_t count) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < count; ++i) hash = (hash ^ (uint8_t)bytes[i]) * 16777619u;
  return hash;
}

/* Encodes (direction 1) or decodes (direction -1) a body in place. The code is empty but for the protected form. */
static inline void OrnTransformBody(char* body, size_t count, const char* code, size_t codeLength, int direction) {
  uint32_t state = OrnCheckValue(code, codeLength);
  for (size_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    const int shift = direction * (int)((state >> 16) % 255);
    body[i] = (char)(((uint8_t)body[i] - 1 + 255 + shift) % 255 + 1);
  }
}

#endif
