#pragma once
// What the text keys of a window built in code are made of, on Qt objects: the components a
// window owns in creation order (Qt's parent tree does not keep that order across parents), each
// component's class name as the keys spell it, and its Tag.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QObject;

namespace orvik {

// Appends the component to the owner's components and returns it. Owning decides only the order
// of keys; lifetime stays with Qt's parent. Owning the same component twice keeps the first place.
QObject* AddOwnedComponent(QObject* owner, QObject* component);
template <typename T>
T* Own(QObject* owner, T* component)
{
    AddOwnedComponent(owner, component);
    return component;
}
// Owns the component and gives it a Latin-1 object name.
QObject* AddNamedComponent(QObject* owner, QObject* component, const char* name);
template <typename T>
T* OwnNamed(QObject* owner, T* component, const char* name)
{
    AddNamedComponent(owner, component, name);
    return component;
}
// The owner's live components in the order they were owned (destroyed ones drop out).
std::vector<QObject*> OwnedComponents(const QObject* owner);

// The class name used in keys. Set explicitly, else our own classes' names ("orvik::TRetroPaintBox"
// gives "TRetroPaintBox"), else the name of the standard control the Qt class stands for (QLabel is
// a TLabel, QPushButton a TButton, a top-level QWidget or QDialog a TForm), else Qt's class name.
void SetComponentClassName(QObject* component, std::string_view className);
std::string ComponentClassName(const QObject* component);

// The Tag, 0 until set.
void SetComponentTag(QObject* component, std::int32_t tag);
std::int32_t ComponentTag(const QObject* component);

} // namespace orvik
