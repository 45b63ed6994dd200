/*
 * Gives the native window its Win32 groundwork: text conversion through code page 936, the
 * activation context for visual styles, per-thread DPI awareness and the message font. User32
 * functions that older systems lack are looked up by name at run time, and the code falls back to
 * older calls or does nothing when one is absent. For the font, the system metrics are read for a
 * DPI, the result is tested for a Chinese character on a screen DC, and only the face and
 * character set are replaced when that glyph is missing.
 */
#include "window/win32/support.h"

#include <cstddef>
#include <vector>

#include "platform/wide_text_win.h"

namespace quorvel::win32 {
namespace {

constexpr UINT kGbk = 936;
constexpr WORD kManifestResource = 2;  // ISOLATIONAWARE_MANIFEST_RESOURCE_ID
constexpr WORD kManifestType = 24;     // RT_MANIFEST

std::wstring ModulePath(HMODULE module) {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::wstring();
    // A path that does not fit is cut off and the buffer size comes back, so only a smaller count
    // means a whole path. A 300-character path returns 260 at first; the buffer grows to 520 and
    // the second call returns 300.
    if (n < path.size()) return std::wstring(path.data(), n);
    path.resize(path.size() * 2);
  }
}

const wchar_t* const kChineseFaces[] = {L"Microsoft YaHei UI", L"Microsoft YaHei", L"SimSun",
                                         L"WenQuanYi Micro Hei", L"Noto Sans CJK SC", L"Source Han Sans SC",
                                         L"Droid Sans Fallback"};

int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;  // one is enough
}

bool FaceExists(HDC dc, const wchar_t* face) {
  LOGFONTW query{};
  // With a face name given, DEFAULT_CHARSET matches that face in whatever character sets it has.
  query.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(query.lfFaceName, face, LF_FACESIZE);
  bool found = false;
  EnumFontFamiliesExW(dc, &query, &NoteFace, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

bool HasChineseGlyphs(HDC dc, HFONT font) {
  HGDIOBJ old = SelectObject(dc, font);
  WORD glyph = 0xFFFF;
  // A character the font lacks comes back as 0xFFFF, which is also the starting value of glyph.
  DWORD converted = GetGlyphIndicesW(dc, L"\u4E2D", 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS);  // 中
  // The old font goes back first, because the caller deletes this one and a GDI object must not be
  // deleted while selected.
  SelectObject(dc, old);
  return converted != GDI_ERROR && glyph != 0xFFFF;
}

}  // namespace

std::wstring GbkToWide(std::string_view gbk) { return BytesToWide(kGbk, gbk); }

std::string WideToGbk(std::wstring_view wide) { return WideToBytes(kGbk, wide); }

HMODULE ThisModule() {
  // The address of this static lies inside the module, so it finds the DLL itself, where
  // GetModuleHandleW(nullptr) would give the executable.
  static const char marker = 0;
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&marker), &module);
  return module;
}

UniqueActCtx CreateVisualStylesContext() {
  HMODULE module = ThisModule();
  if (!module || !FindResourceW(module, MAKEINTRESOURCEW(kManifestResource), MAKEINTRESOURCEW(kManifestType)))
    return UniqueActCtx();
  std::wstring path = ModulePath(module);
  ACTCTXW context{};
  context.cbSize = sizeof context;
  context.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
  context.lpSource = path.c_str();
  context.hModule = module;
  context.lpResourceName = MAKEINTRESOURCEW(kManifestResource);
  HANDLE handle = CreateActCtxW(&context);
  // Failure is INVALID_HANDLE_VALUE, not null; an empty owner lets ActivationScope skip it by its
  // null test.
  if (handle == INVALID_HANDLE_VALUE) return UniqueActCtx();
  return UniqueActCtx(handle);
}

namespace {

// Functions of newer systems, looked up in user32 at run time.
template <class F>
F User32Function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name))) : nullptr;
}

using SetThreadDpiAwarenessContextFn = void*(WINAPI*)(void*);
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);

// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, then its first form.
void* const kPerMonitorV2 = reinterpret_cast<void*>(static_cast<intptr_t>(-4));
void* const kPerMonitor = reinterpret_cast<void*>(static_cast<intptr_t>(-3));

}  // namespace

PerMonitorDpiScope::PerMonitorDpiScope() {
  auto set = User32Function<SetThreadDpiAwarenessContextFn>("SetThreadDpiAwarenessContext");
  if (!set) return;
  // A system without the V2 context returns null and changes nothing, so the older form is tried
  // next.
  previous_ = set(kPerMonitorV2);
  if (!previous_) previous_ = set(kPerMonitor);
}

PerMonitorDpiScope::~PerMonitorDpiScope() {
  auto set = User32Function<SetThreadDpiAwarenessContextFn>("SetThreadDpiAwarenessContext");
  // The context belongs to the thread, so the scope must end on the thread that began it. A null
  // previous_ means nothing was changed.
  if (set && previous_) set(previous_);
}

int WindowDpi(HWND window) {
  static const auto forWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
  if (window && forWindow) {
    UINT dpi = forWindow(window);
    if (dpi) return static_cast<int>(dpi);
  }
  WindowDc screen(nullptr);
  int dpi = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
  return dpi > 0 ? dpi : 96;
}

bool UiFont(LOGFONTW& font, int dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  static const auto forDpi = User32Function<SystemParametersInfoForDpiFn>("SystemParametersInfoForDpi");
  bool sized = forDpi && forDpi(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0, static_cast<UINT>(dpi));
  // Without the DPI form the system gives its own DPI's sizes: right for a
  // window on the main screen.
  if (!sized && !SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) {
    // Systems before Vista know the structure without its last member.
    metrics.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) return false;
  }
  font = metrics.lfMessageFont;
  WindowDc screen(nullptr);
  if (!screen.Get()) return true;
  {
    UniqueFont candidate(CreateFontIndirectW(&font));
    // A font that cannot be created for the test is kept as it is, just like one that has the
    // glyph.
    if (!candidate || HasChineseGlyphs(screen.Get(), candidate.Get())) return true;
  }
  // Every caption is Chinese: a message font without Chinese characters (a
  // Western system, or wine) gives way to a Chinese face of the same size.
  for (const wchar_t* face : kChineseFaces) {
    if (!FaceExists(screen.Get(), face)) continue;
    // The height stays untouched, so the new face keeps the size chosen for the DPI.
    lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
    font.lfCharSet = DEFAULT_CHARSET;
    return true;
  }
  // None of the faces is installed: the message font is used unchanged.
  return true;
}

UniqueFont CreateMessageFont(int dpi) {
  LOGFONTW font{};
  if (!UiFont(font, dpi)) return UniqueFont();
  return UniqueFont(CreateFontIndirectW(&font));
}

}  // namespace quorvel::win32
