/*
 * Holds the log texts of XMLParser and the result codes printed in them. Operations hand a
 * CaughtMessages pair to runGuarded, which picks one text by the type of the exception and fills
 * in the numbers. The placeholders are therefore a contract with the calls that log: their order
 * and types must match the arguments.
 */
#pragma once
// The fixed log texts of XMLParser, shared by its two source files.
namespace brume {
namespace xml_detail {

constexpr char16_t kClassName[] = u"XMLParser";

// Result codes printed with the "com error" texts, in the platform DOM's terms: any
// library failure (an invalid expression, a structure the DOM refuses) is the generic
// failure, an allocation failure is out-of-memory.
constexpr unsigned kComErrorFail = 0x80004005u;
// Used for std::bad_alloc and for the DomError that a failed text conversion throws.
constexpr unsigned kComErrorOutOfMemory = 0x8007000Eu;

// The caught-error texts of one operation.
struct CaughtMessages {
  // Gets the result code first, then the system error. Used for DomError, pugi::xpath_exception
  // and std::bad_alloc.
  const char16_t* comError;    // "... com error:%x  system error:%d"
  // Gets the system error alone, for any other std::exception, and is logged as a warning whatever
  // level the operation chose.
  const char16_t* otherError;  // "... error:%d"
};

// XMLParser::loadFile passes 0 as the system error for this pair.
constexpr CaughtMessages kInitWithXMLPathCaught = {
    u"Caught exception in ... initWithXMLPath. com error:%x  system error:%d",
    u"Caught exception in ... initWithXMLPath. error:%d"};
constexpr CaughtMessages kInitWithXMLStringCaught = {
    u"Caught exception in ... initWithXMLString. com error:%x  system error:%d",
    u"Caught exception in ... initWithXMLString. error:%d"};
// matchesOf uses this pair for the selection step of the other queries too, so a bad expression
// given to getNodeForXQuery is logged under nodeExistsXQuery.
constexpr CaughtMessages kNodeExistsCaught = {
    u"Caught exception in ... nodeExistsXQuery. com error:%x  system error:%d",
    u"Caught exception in ... nodeExistsXQuery. error:%d"};
// Covers only the reading of the text after a match; its com error text is logged at debug level.
constexpr CaughtMessages kStringValueCaught = {
    u"Caught exception in ... stringValueForXQuery. com error:%x  system error:%d",
    u"Caught exception in ... stringValueForXQuery. error:%d"};
constexpr CaughtMessages kGetNodeCaught = {
    u"Caught exception in ... getNodeForXQuery. com error:%x  system error:%d",
    u"Caught exception in ... getNodeForXQuery. error:%d"};
// Also used by getChildElementsByAttribute and getTextOfNode.
constexpr CaughtMessages kGetNodeListCaught = {
    u"Caught exception in ... getNodeListForXQuery. com error:%x  system error:%d",
    u"Caught exception in ... getNodeListForXQuery. error:%d"};
constexpr CaughtMessages kGetAttrsMapCaught = {
    u"Caught exception in ... getAttrsMapOfNode. com error:%x  system error:%d",
    u"Caught exception in ... getAttrsMapOfNode. error:%d"};
constexpr CaughtMessages kGetMapCaught = {
    u"Caught exception in ... getMapFromNode. com error:%x  system error:%d",
    u"Caught exception in ... getMapFromNode. error:%d"};
constexpr CaughtMessages kCreateNodeCaught = {
    u"Caught exception in ... createNodeWithNameAndValue. com error:%x  system error:%d",
    u"Caught exception in ... createNodeWithNameAndValue. error:%d"};
constexpr CaughtMessages kAddChildCaught = {
    u"Caught exception in ... addChildToNode. com error:%x  system error:%d",
    u"Caught exception in ... addChildToNode. error:%d"};
constexpr CaughtMessages kDeleteNodeCaught = {
    u"Caught exception in ... deleteNode. com error:%x  system error:%d",
    u"Caught exception in ... deleteNode. error:%d"};
constexpr CaughtMessages kSetValueCaught = {
    u"Caught exception in ... setValueForXQuery. com error:%x  system error:%d",
    u"Caught exception in ... setValueForXQuery. error:%d"};

// Not initialised, and the other fixed texts.
constexpr char16_t kStringValueNotInitialized[] =
    u"stringValueForXQuery ... XMLParser not Initialized ...";
constexpr char16_t kGetNodeNotInitialized[] = u"getNodeForXQuery ... XMLParser not Initialized ...";
// Also logged by getNodeAtIndexFromNodeList.
constexpr char16_t kGetNodeListNotInitialized[] =
    u"getNodeListForXQuery ... XMLParser not Initialized ...";
constexpr char16_t kGetAttrsMapNotInitialized[] =
    u"getAttrsMapOfNode ... XMLParser not Initialized ...";
constexpr char16_t kGetMapNotInitialized[] = u"getMapFromNode ... XMLParser not Initialized ...";
constexpr char16_t kGetRootNotInitialized[] = u"getRootNode ... XMLParser not Initialized ...";
constexpr char16_t kXmlDocNotInitialized[] = u"xmldoc not initialized";
constexpr char16_t kAddChildNotInitialized[] = u"addChildToNode ... XMLParser not Initialized ...";
constexpr char16_t kDeleteNodeNotInitialized[] = u"deleteNode ... XMLParser not Initialized ...";
// Unlike the other not-initialised texts this one has a placeholder, so the call that logs it must
// pass an int.
constexpr char16_t kSetValueNotInitialized[] =
    u" setValueForXQuery... XMLParser not Initialized ...:%d";
// Takes the path, then the parser's last system error.
constexpr char16_t kFailedToLoad[] = u"Failed to load xml %s. system error:%d";
constexpr char16_t kWriteFailed[] =
    u"Caught exception while writing xml data to a file at path :%ls";

}  // namespace xml_detail
}  // namespace brume
