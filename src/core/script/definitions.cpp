#include "core/script/definitions.h"

#include "core/language/functions.h"
#include "core/values/variables.h"

namespace {

// Takes a name of 1 to 30 characters and the blanks around it off the text; None when there is no such name.
Symbol TakeName(BDS& bds, std::string_view& text, std::string_view enders) {
  text = TrimLeft(text);
  const std::string_view name = text.substr(0, text.find_first_of(enders));
  text = TrimLeft(text.substr(name.size()));
  return name.size() <= ORN_MAX_NAME_LENGTH ? StoredName(bds, name) : Symbol::None;
}

bool TakeSign(std::string_view& text, char sign) {
  if (!text.starts_with(sign)) return false;
  text = TrimLeft(text.substr(1));
  return true;
}

bool ParseParameters(BDS& bds, std::string_view text, std::vector<Symbol>& parameters) {
  if (!TakeSign(text, '(')) return false;
  if (!text.starts_with(')')) {
    do {
      parameters.push_back(TakeName(bds, text, " \t,)"));
      if (parameters.back() == Symbol::None || parameters.size() > ORN_MAX_ARGUMENTS) return false;
    } while (TakeSign(text, ','));
  }
  return TakeSign(text, ')') && (text.empty() || text.starts_with(';'));
}

}  // namespace

bool DefinitionCollector::Take(BDS& bds, const ScriptText& script, const ScriptLine& line, std::string_view text) {
  if (line.kind == LineKind::DefineFunction || line.kind == LineKind::DefineSubroutine) {
    return Begin(bds, line, text.substr(DirectiveWord(line.kind).size()));
  }
  if (!inBody_) {
    return Fail(bds,
                line.kind == LineKind::EndFunction ? Message::UnmatchedEndFunction : Message::UnmatchedEndSubroutine);
  }
  End(bds, script, line);
  return true;
}

bool DefinitionCollector::Begin(BDS& bds, const ScriptLine& line, std::string_view header) {
  const bool isSubroutine = line.kind == LineKind::DefineSubroutine;
  const Message badSyntax = isSubroutine ? Message::DefineSubroutineSyntax : Message::DefineFunctionSyntax;
  if (inBody_) return Fail(bds, isSubroutine ? Message::NestedDefineSubroutine : Message::NestedDefineFunction);
  if (bds.functions.size() >= kMaxFunctions) return Fail(bds, Message::TooManyUdfs);

  const Symbol name = TakeName(bds, header, " \t(");
  if (name == Symbol::None) return Fail(bds, badSyntax);
  if (!FindUdf(bds, bds.symbols.Name(name))) {
    record_ = std::make_unique<UdfRecord>(UdfRecord{name, isSubroutine, bds.scriptFile});
    if (!ParseParameters(bds, header, record_->parameters)) return Fail(bds, badSyntax);
  }
  inBody_ = true;
  bodyStart_ = line.next;
  return true;
}

void DefinitionCollector::End(BDS& bds, const ScriptText& script, const ScriptLine& line) {
  inBody_ = false;
  if (!record_) return;
  record_->body = std::make_unique<ScriptText>(script, bodyStart_, line.start);
  AddUdf(bds, std::move(record_));
}
