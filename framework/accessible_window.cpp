// The client object screen readers get for a window with content: the platform's standard client object,
// with the content's name, value and role, and the content's elements as simple children.
#include "framework/accessible_window.h"

#include <oleacc.h>

namespace galemetr {

namespace {

// The window property that holds the content; looked up at every call, so that an object a screen reader keeps
// after its window has gone answers nothing rather than reaching a content that is gone.
constexpr wchar_t kContentProperty[] = L"GaleMetr.AccessibleContent";

// Null before a content is exposed and after it is withdrawn; the methods that need the content
// then answer RPC_E_DISCONNECTED. The pointer is borrowed from the window's property, not owned.
const AccessibleContent* ContentOf(HWND window) {
  return static_cast<const AccessibleContent*>(GetPropW(window, kContentProperty));
}

// To be checked before lVal is read: with another type the variant's union holds something else.
bool IsChildId(const VARIANT& child) { return child.vt == VT_I4; }

// An empty text is answered as a null string with S_FALSE, which tells "nothing to say" from a
// failed allocation. The string made here belongs to the caller, who frees it.
HRESULT AnswerText(const std::wstring& text, BSTR* answer) {
  if (!answer) return E_POINTER;
  *answer = text.empty() ? nullptr : SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (text.empty()) return S_FALSE;
  return *answer ? S_OK : E_OUTOFMEMORY;
}

// Besides child ids it also carries roles and states, which are answered as VT_I4 too.
VARIANT ChildIdVariant(long child) {
  VARIANT id;
  VariantInit(&id);
  id.vt = VT_I4;
  id.lVal = child;
  return id;
}

// The visible child windows in their order, counted or found: the nth (1-based), or null.
HWND VisibleChildWindow(HWND window, long wanted, long* count) {
  // The first visible window is number 1, so a wanted 0 matches none and the walk counts them all.
  // The count is written only when the walk reaches its end, not when a window is found.
  long seen = 0;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    if (++seen == wanted) return child;
  }
  if (count) *count = seen;
  return nullptr;
}

// Lives on the heap and is counted by COM references. Child ids run in one sequence: 0 is the
// client itself, 1 up to the element count are the content's elements, and the visible child
// windows follow. Questions about the elements go to the content, looked up anew each time; what
// the content leaves open for the client itself goes to the standard object.
class ClientObject final : public IAccessible, public IOleWindow {
 public:
  // Takes over the caller's reference to the standard object without adding one; the destructor
  // gives it back.
  ClientObject(HWND window, IAccessible* standard) : window_(window), standard_(standard) {}
  ClientObject(const ClientObject&) = delete;
  ClientObject& operator=(const ClientObject&) = delete;

  // IUnknown. No IEnumVARIANT: the standard object's would list only the child windows, so that a client asks
  // for the children by their ids instead. IOleWindow tells WindowFromAccessibleObject the window.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Each base has its own IUnknown, so the casts choose which one is handed out. IUnknown must
    // come out as the same pointer every time, because COM compares objects by it; it is the
    // IAccessible one here, which also serves IDispatch.
    if (id == IID_IOleWindow) {
      *object = static_cast<IOleWindow*>(this);
    } else if (id == IID_IUnknown || id == IID_IDispatch || id == __uuidof(IAccessible)) {
      *object = static_cast<IAccessible*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }

  // IOleWindow.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (!window) return E_POINTER;
    *window = window_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the object, and its field, are gone after the delete.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch: no type information; screen readers call IAccessible directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }

  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (!count) return E_POINTER;
    const AccessibleContent* content = ContentOf(window_);
    if (!content) return RPC_E_DISCONNECTED;
    // With 3 elements and 2 visible child windows the answer is 5: ids 1 to 3 are elements, 4 and
    // 5 windows. get_accChild must number them the same way.
    long windows = 0;
    if (content->ExposesChildWindows()) VisibleChildWindow(window_, 0, &windows);
    *count = content->AccessibleElementCount() + windows;
    return S_OK;
  }

  // An element is a simple child (no object of its own); after the elements come the child windows' objects.
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    const AccessibleContent* content = ContentOf(window_);
    if (!content) return RPC_E_DISCONNECTED;
    if (!IsChildId(child) || child.lVal < 1) return E_INVALIDARG;
    const long elements = content->AccessibleElementCount();
    // S_FALSE with a null object tells the client to go on asking this object with the child's id.
    if (child.lVal <= elements) return S_FALSE;
    // The elements' ids are taken off first: with 3 elements, id 5 is the 2nd visible child
    // window. Showing or hiding a child window therefore shifts the ids of those after it.
    HWND childWindow = content->ExposesChildWindows() ? VisibleChildWindow(window_, child.lVal - elements, nullptr)
                                                      : nullptr;
    if (!childWindow) return E_INVALIDARG;
    return AccessibleObjectFromWindow(childWindow, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                      reinterpret_cast<void**>(object));
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    return TextOf(child, name, &AccessibleContent::AccessibleName, &IAccessible::get_accName);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return TextOf(child, value, &AccessibleContent::AccessibleValue, &IAccessible::get_accValue);
  }

  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!role) return E_POINTER;
    const AccessibleContent* content = ContentOf(window_);
    if (!content) return RPC_E_DISCONNECTED;
    if (!IsKnown(*content, child)) return E_INVALIDARG;
    const long own = content->AccessibleRole(child.lVal);
    // Role 0 from the content means it has none of its own for the client, so the standard role
    // stands. For an element the content's answer is passed on as it is.
    if (own == 0 && child.lVal == CHILDID_SELF) return standard_->get_accRole(child, role);
    *role = ChildIdVariant(own);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!state) return E_POINTER;
    const AccessibleContent* content = ContentOf(window_);
    if (!content) return RPC_E_DISCONNECTED;
    if (!IsKnown(*content, child)) return E_INVALIDARG;
    // The client's state, such as its focus, is the platform's to know; an element is just
    // reported as read-only.
    if (child.lVal == CHILDID_SELF) return standard_->get_accState(child, state);
    *state = ChildIdVariant(STATE_SYSTEM_READONLY);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return ForSelf(child, text, &IAccessible::get_accDescription);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override {
    return ForSelf(child, text, &IAccessible::get_accHelp);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    if (file) *file = nullptr;
    // Elements have no help topic; the file name was already cleared, so the caller finds no stale
    // pointer in it.
    if (!IsChildId(child) || child.lVal != CHILDID_SELF) return S_FALSE;
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* text) override {
    return ForSelf(child, text, &IAccessible::get_accKeyboardShortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* text) override {
    return ForSelf(child, text, &IAccessible::get_accDefaultAction);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override { return standard_->get_accFocus(focus); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    return standard_->get_accSelection(selection);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    if (!IsChildId(child) || child.lVal != CHILDID_SELF) return S_FALSE;
    return standard_->accSelect(flags, child);
  }

  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    const AccessibleContent* content = ContentOf(window_);
    if (!content) return RPC_E_DISCONNECTED;
    if (!IsKnown(*content, child)) return E_INVALIDARG;
    if (child.lVal == CHILDID_SELF) return standard_->accLocation(left, top, width, height, child);
    // The element's rectangle is in client pixels and the answer in screen pixels, so only the
    // corner is converted. With the client's origin at (300, 200), an area from (10, 20) to (110,
    // 40) is answered as 310, 220, 100 x 20.
    const RECT area = content->AccessibleElementRect(child.lVal);
    POINT corner{area.left, area.top};
    ClientToScreen(window_, &corner);
    *left = corner.x;
    *top = corner.y;
    *width = area.right - area.left;
    *height = area.bottom - area.top;
    return S_OK;
  }

  // First and last child from the client; next and previous among the elements.
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    if (!end) return E_POINTER;
    VariantInit(end);
    const AccessibleContent* content = ContentOf(window_);
    if (!content) return RPC_E_DISCONNECTED;
    if (!IsKnown(*content, start)) return E_INVALIDARG;
    const long elements = content->AccessibleElementCount();
    // Stays 0 for a direction that elements do not know, such as left or right, and so ends in
    // S_FALSE below.
    long target = 0;
    if (start.lVal == CHILDID_SELF) {
      // The standard object also serves moves from the client to its siblings, and the first and
      // last child when there are no elements.
      if (elements == 0 || (direction != NAVDIR_FIRSTCHILD && direction != NAVDIR_LASTCHILD)) {
        return standard_->accNavigate(direction, start, end);
      }
      target = direction == NAVDIR_FIRSTCHILD ? 1 : elements;
    } else if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN) {
      target = start.lVal + 1;
    } else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP) {
      target = start.lVal - 1;
    }
    // Ends the walk at both sides: with 3 elements, next from 3 gives 4 and previous from 1 gives
    // 0, and neither is answered. The child windows behind the elements are not reached by this
    // walk.
    if (target < 1 || target > elements) return S_FALSE;
    *end = ChildIdVariant(target);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* found) override {
    if (!found) return E_POINTER;
    const AccessibleContent* content = ContentOf(window_);
    if (!content) return RPC_E_DISCONNECTED;
    POINT point{x, y};
    ScreenToClient(window_, &point);
    // Where elements overlap the lowest id wins. A rectangle's right and bottom edges do not
    // belong to it, so of two adjoining elements just one is hit.
    for (long element = 1; element <= content->AccessibleElementCount(); ++element) {
      const RECT area = content->AccessibleElementRect(element);
      if (PtInRect(&area, point)) {
        *found = ChildIdVariant(element);
        return S_OK;
      }
    }
    // Outside the elements the standard object decides between the client, a child window and
    // nothing; it gets the screen coordinates as they came, not the converted point.
    return standard_->accHitTest(x, y, found);
  }

  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    if (!IsChildId(child) || child.lVal != CHILDID_SELF) return DISP_E_MEMBERNOTFOUND;
    return standard_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  // Private, so that the object can be ended only through Release, never by a plain delete or as a
  // local variable.
  ~ClientObject() { standard_->Release(); }

  // Accepts the client itself (0) and the elements. Ids of child windows are refused: those are
  // asked through their own objects, which get_accChild hands out.
  static bool IsKnown(const AccessibleContent& content, const VARIANT& child) {
    return IsChildId(child) && child.lVal >= 0 && child.lVal <= content.AccessibleElementCount();
  }

  // The shared path of name and value: `own` is the content's method and `standard` the platform's
  // for the same question. An empty text for the client falls back to the standard object; for an
  // element it is answered as S_FALSE with a null string.
  HRESULT TextOf(VARIANT child, BSTR* answer, std::wstring (AccessibleContent::*own)(long) const,
                 HRESULT (STDMETHODCALLTYPE IAccessible::*standard)(VARIANT, BSTR*)) {
    if (!answer) return E_POINTER;
    *answer = nullptr;
    const AccessibleContent* content = ContentOf(window_);
    if (!content) return RPC_E_DISCONNECTED;
    if (!IsKnown(*content, child)) return E_INVALIDARG;
    const std::wstring text = (content->*own)(child.lVal);
    if (text.empty() && child.lVal == CHILDID_SELF) return (standard_->*standard)(child, answer);
    return AnswerText(text, answer);
  }

  // What only the client itself has (a description, a shortcut): the standard object's; nothing for elements.
  HRESULT ForSelf(VARIANT child, BSTR* answer, HRESULT (STDMETHODCALLTYPE IAccessible::*standard)(VARIANT, BSTR*)) {
    if (!answer) return E_POINTER;
    *answer = nullptr;
    if (!IsChildId(child) || child.lVal != CHILDID_SELF) return S_FALSE;
    return (standard_->*standard)(child, answer);
  }

  LONG references_ = 1;
  HWND window_;
  IAccessible* standard_;
};

}  // namespace

// The property keeps the bare address, so the content must stay where it is until it is withdrawn.
// The address is stored as an AccessibleContent pointer, the very type ContentOf casts back to; a
// derived class's pointer could differ. The const dropped for the call is put back there.
void ExposeAccessibleContent(HWND window, const AccessibleContent& content) {
  SetPropW(window, kContentProperty, const_cast<AccessibleContent*>(&content));
}

// To be called before the content is destroyed. Objects that clients still hold stay alive, but
// find no content from then on.
void WithdrawAccessibleContent(HWND window) { RemovePropW(window, kContentProperty); }

// True means `result` is the answer to the window's object request; on false it is untouched and
// the request is left to the caller. The id is compared as a 32-bit LONG because OBJID_CLIENT is
// negative and may arrive without its sign extended to 64 bits.
bool AnswerAccessibleObject(HWND window, WPARAM flags, LPARAM objectId, LRESULT& result) {
  if (static_cast<LONG>(objectId) != OBJID_CLIENT || !ContentOf(window)) return false;
  // The object is handed over through COM, which this thread joins once, for as long as it runs (a thread that
  // has joined already is told so and is left as it is).
  static const HRESULT joined = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  (void)joined;
  IAccessible* standard = nullptr;
  if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard))) ||
      !standard) {
    return false;
  }
  auto* client = new ClientObject(window, standard);
  // Takes a reference of its own for the client. The Release below drops the one the object was
  // born with, so the object lives as long as clients hold it, or ends at once if none could be
  // handed over.
  result = LresultFromObject(__uuidof(IAccessible), flags, static_cast<IAccessible*>(client));
  client->Release();
  return true;
}

// `child` is numbered as in ClientObject, 0 being the client itself. The event carries no value: a
// listener comes back for it through get_accValue, so the content should hold the new one before
// this is called.
void AnnounceValueChange(HWND window, long child) { NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window, OBJID_CLIENT, child); }

}  // namespace galemetr
