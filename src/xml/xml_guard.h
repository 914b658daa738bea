#pragma once
// Runs one XMLParser operation so that no library error escapes it: pugixml's
// exceptions, allocation failures and refusals the operation itself detects become the
// operation's caught-error message and a false result.
#include <exception>
#include <new>

#include <pugixml.hpp>

#include "brumeutils/log_levels.h"
#include "brumeutils/utility_log_sink.h"
#include "xml/xml_messages.h"

namespace brume {
namespace xml_detail {

// Thrown inside an operation when the document refuses a change (wrong node kind,
// invalid name, a failed allocation reported by a null result).
struct DomError {
  unsigned code = kComErrorFail;
};

template <typename Body>
bool runGuarded(LogSink* sink, int systemError, const CaughtMessages& messages, int comErrorLevel,
                Body&& body) {
  try {
    return body();
  } catch (const DomError& error) {
    utilityLogTo(sink, comErrorLevel, kClassName, messages.comError, error.code, systemError);
  } catch (const pugi::xpath_exception&) {
    utilityLogTo(sink, comErrorLevel, kClassName, messages.comError, kComErrorFail, systemError);
  } catch (const std::bad_alloc&) {
    utilityLogTo(sink, comErrorLevel, kClassName, messages.comError, kComErrorOutOfMemory,
                 systemError);
  } catch (const std::exception&) {
    utilityLogTo(sink, kLogWarn, kClassName, messages.otherError, systemError);
  }
  return false;
}

}  // namespace xml_detail
}  // namespace brume
