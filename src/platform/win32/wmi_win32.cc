#include "platform/win32/wmi_win32.h"

// <windows.h> first: the COM and WMI headers need its types.
#include <windows.h>

#include <objbase.h>
#include <oleauto.h>
#include <wbemidl.h>

#include "platform/win32/com_win32.h"
#include "platform/win32/hresult_win32.h"
#include "platform/win32/text_win32.h"

namespace platform::win32 {
namespace {

constexpr wchar_t kNamespace[] = L"ROOT\\CIMV2";
constexpr wchar_t kQueryLanguage[] = L"WQL";
constexpr char kSelectAllFrom[] = "SELECT * FROM ";
constexpr long kQueryFlags = WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY;  // 48

// A BSTR owned for the length of a call.
class ScopedBstr {
 public:
  explicit ScopedBstr(const wchar_t* text) : bstr_(::SysAllocString(text)) {}
  ~ScopedBstr() { ::SysFreeString(bstr_); }
  ScopedBstr(const ScopedBstr&) = delete;
  ScopedBstr& operator=(const ScopedBstr&) = delete;
  BSTR get() const { return bstr_; }
  explicit operator bool() const { return bstr_ != nullptr; }

 private:
  BSTR bstr_;
};

// A VARIANT cleared on every path.
struct ScopedVariant {
  ScopedVariant() { ::VariantInit(&value); }
  ~ScopedVariant() { ::VariantClear(&value); }
  ScopedVariant(const ScopedVariant&) = delete;
  ScopedVariant& operator=(const ScopedVariant&) = delete;
  VARIANT value;
};

template <typename T>
void release(T** pointer) {
  if (*pointer != nullptr) (*pointer)->Release();
  *pointer = nullptr;
}

// A text is taken when it is a string; a 32-bit integer (or a smaller one) as a number.
FactValue factValueOf(const VARIANT& value) {
  switch (value.vt) {
    case VT_NULL:
    case VT_EMPTY:
      return FactValue::null();
    case VT_BSTR:
      return FactValue::ofText(value.bstrVal == nullptr
                                   ? std::string()
                                   : toUtf8(value.bstrVal, ::SysStringLen(value.bstrVal)));
    case VT_I4:
      return FactValue::ofInteger(value.lVal);
    case VT_UI4:
      return FactValue::ofInteger(value.ulVal);
    case VT_I2:
      return FactValue::ofInteger(value.iVal);
    case VT_UI2:
      return FactValue::ofInteger(value.uiVal);
    case VT_UI1:
      return FactValue::ofInteger(value.bVal);
    default:
      return FactValue::other();
  }
}

FactRow rowOf(IWbemClassObject* object, const std::vector<const char*>& properties) {
  FactRow row;
  for (const char* property : properties) {
    std::wstring name;
    if (!toWide(property, &name)) continue;
    ScopedVariant value;
    if (FAILED(object->Get(name.c_str(), 0, &value.value, nullptr, nullptr))) continue;
    row[property] = factValueOf(value.value);
  }
  return row;
}

}  // namespace

WmiConnection::WmiConnection() {
  const ComInitResult com = comInitialize();
  if (com == ComInitResult::kFailed) {
    status_ = hresultError(static_cast<long>(CO_E_NOTINITIALIZED));
    return;
  }
  comReferenceTaken_ = com != ComInitResult::kChangedMode;
  // Process-wide and settable once: a host that set it first keeps its own.
  ::CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                         RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
  HRESULT hr = ::CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWbemLocator, reinterpret_cast<void**>(&locator_));
  if (SUCCEEDED(hr)) {
    ScopedBstr name(kNamespace);
    hr = name ? locator_->ConnectServer(name.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                        &services_)
              : E_OUTOFMEMORY;
  }
  if (SUCCEEDED(hr)) {
    hr = ::CoSetProxyBlanket(services_, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                             RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                             EOAC_NONE);
  }
  if (FAILED(hr)) {
    status_ = hresultError(hr);
    release(&services_);
    release(&locator_);
  }
}

WmiConnection::~WmiConnection() {
  release(&services_);
  release(&locator_);
  if (comReferenceTaken_) comUninitialize();
}

Status WmiConnection::query(const char* className, const std::vector<const char*>& properties,
                            std::vector<FactRow>* rows) {
  rows->clear();
  if (!status_) return status_;
  std::wstring text;
  if (!toWide(std::string(kSelectAllFrom) + className, &text)) {
    return hresultError(static_cast<long>(E_INVALIDARG));
  }
  ScopedBstr language(kQueryLanguage);
  ScopedBstr query(text.c_str());
  if (!language || !query) return hresultError(static_cast<long>(E_OUTOFMEMORY));
  IEnumWbemClassObject* enumerator = nullptr;
  HRESULT hr = services_->ExecQuery(language.get(), query.get(), kQueryFlags, nullptr, &enumerator);
  if (FAILED(hr)) return hresultError(hr);
  for (;;) {
    IWbemClassObject* object = nullptr;
    ULONG returned = 0;
    hr = enumerator->Next(static_cast<long>(WBEM_INFINITE), 1, &object, &returned);
    if (FAILED(hr) || returned == 0) break;
    rows->push_back(rowOf(object, properties));
    object->Release();
  }
  enumerator->Release();
  return FAILED(hr) ? hresultError(hr) : Status::ok();
}

}  // namespace platform::win32
