// A screen reader's walk of a window through Active Accessibility: the client object of the window and of every
// window under it (AccessibleObjectFromWindow with OBJID_CLIENT), each followed by its simple elements
// (AccessibleChildren), with their names, values and roles as the IAccessible calls give them.
#pragma once

#include <windows.h>

#include <oleacc.h>

#include <string>
#include <vector>

namespace galemetr::test {

struct AccessibleNode {
  HWND window = nullptr;
  long child = CHILDID_SELF;  // a simple element's id, CHILDID_SELF for a window's client
  std::wstring name;
  std::wstring value;
  long role = 0;
  long childCount = -1;  // accChildCount, -1 where the call failed
};

// A text property's answer, the string freed.
template <typename Getter>
std::wstring TextOf(Getter get) {
  BSTR text = nullptr;
  const HRESULT result = get(&text);
  std::wstring taken = SUCCEEDED(result) && text ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return taken;
}

inline AccessibleNode Describe(IAccessible& object, HWND window, long child) {
  AccessibleNode node;
  node.window = window;
  node.child = child;
  VARIANT id;
  VariantInit(&id);
  id.vt = VT_I4;
  id.lVal = child;
  node.name = TextOf([&](BSTR* text) { return object.get_accName(id, text); });
  node.value = TextOf([&](BSTR* text) { return object.get_accValue(id, text); });
  VARIANT role;
  VariantInit(&role);
  if (SUCCEEDED(object.get_accRole(id, &role)) && role.vt == VT_I4) node.role = role.lVal;
  VariantClear(&role);
  long count = -1;
  if (child == CHILDID_SELF && SUCCEEDED(object.get_accChildCount(&count))) node.childCount = count;
  return node;
}

// The window's client object, null when the window gives none.
inline IAccessible* ClientObject(HWND window) {
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&object)))) {
    return nullptr;
  }
  return object;
}

// The client and its simple elements, in their order.
inline void AddClient(HWND window, std::vector<AccessibleNode>& nodes) {
  IAccessible* object = ClientObject(window);
  if (!object) return;
  nodes.push_back(Describe(*object, window, CHILDID_SELF));
  const long count = nodes.back().childCount;
  if (count > 0) {
    std::vector<VARIANT> children(static_cast<std::size_t>(count));
    long obtained = 0;
    if (SUCCEEDED(AccessibleChildren(object, 0, count, children.data(), &obtained))) {
      for (long i = 0; i < obtained; ++i) {
        if (children[i].vt == VT_I4) nodes.push_back(Describe(*object, window, children[i].lVal));
        VariantClear(&children[i]);
      }
    }
  }
  object->Release();
}

// The window's client, then every visible window under it, depth first.
inline std::vector<AccessibleNode> WalkClient(HWND window) {
  std::vector<AccessibleNode> nodes;
  AddClient(window, nodes);
  struct Walk {
    HWND top;
    std::vector<AccessibleNode>* nodes;
  } walk{window, &nodes};
  EnumChildWindows(
      window,
      [](HWND child, LPARAM param) -> BOOL {
        auto* w = reinterpret_cast<Walk*>(param);
        if (IsWindowVisible(child)) AddClient(child, *w->nodes);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walk));
  return nodes;
}

inline std::vector<AccessibleNode> NodesWithRole(const std::vector<AccessibleNode>& nodes, long role) {
  std::vector<AccessibleNode> found;
  for (const AccessibleNode& node : nodes) {
    if (node.role == role) found.push_back(node);
  }
  return found;
}

// "name: value" of each node, for comparing a walk with a table of what a reader should hear.
inline std::vector<std::wstring> Heard(const std::vector<AccessibleNode>& nodes) {
  std::vector<std::wstring> heard;
  for (const AccessibleNode& node : nodes) heard.push_back(node.name + L": " + node.value);
  return heard;
}

}  // namespace galemetr::test
