// The structures of SystemParametersInfo as text, and back.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "core/bds.h"

struct RecordLayout {
  UINT getAction, setAction;
  // A letter for each field: z the structure's size, u an unsigned and d a signed number, b a byte, s the address of
  // a text, n a font's name and F a whole LOGFONT.
  std::string_view fields;
  char separator;
  UINT size;  // 0 for the few that Windows wants no size for
};

// Without a path, the system's own choice. False, with the thread's last error set, when the system cannot take it.
bool SetWallpaper(std::optional<std::string_view> path, UINT update);

// Null when the action takes no structure.
const RecordLayout* FindRecordLayout(UINT action);

class ParameterRecord {
 public:
  // Ready to be filled by the layout's get action.
  explicit ParameterRecord(const RecordLayout& layout);
  ParameterRecord(const ParameterRecord&) = delete;

  void* Address() { return bytes_; }
  std::string Text() const;
  // Overwrites the fields that the text form has. False, with the error word set, for a text of another form.
  bool Parse(BDS& bds, std::string_view text);

 private:
  std::string FieldsText(std::string_view fields, char separator, size_t& offset) const;
  std::string FieldText(char field, size_t& offset) const;
  bool ParseFields(BDS& bds, std::string_view text, std::string_view fields, char separator, size_t& offset);
  bool ParseField(BDS& bds, std::string_view item, char field, size_t& offset);

  const RecordLayout& layout_;
  alignas(void*) char bytes_[sizeof(NONCLIENTMETRICSA)] = {};
  std::deque<std::string> texts_;  // what the fields point to
};
