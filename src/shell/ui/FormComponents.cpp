/*
 * Keeps what the text keys need to know about a component on the Qt objects themselves. The owned
 * components sit in a hidden child object of their owner, found by its name, while class names and
 * tags are dynamic properties, so all of it goes away with the object it describes.
 * AddOwnedComponent makes the list on first use and OwnedComponents reads it back in order.
 */
#include "shell/ui/FormComponents.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace orvik::form_components_cpp {
namespace {

constexpr const char* ListName = "__OwnedComponents";
constexpr const char* ClassNameProperty = "orvikClassName";
constexpr const char* TagProperty = "orvikTag";

class TOwnedComponentList : public QObject {
public:
    explicit TOwnedComponentList(QObject* owner) : QObject(owner) { setObjectName(ListName); }
    // An entry turns null when its component is destroyed but stays in place here; OwnedComponents
    // leaves it out, which moves the later components down by one position.
    std::vector<QPointer<QObject>> Items;
};

TOwnedComponentList* ListOf(const QObject* owner)
{
    if (owner == nullptr) return nullptr;
    // Looks at direct children only, since a nested owner has a list of the same name. The list
    // class declares no meta-object of its own, so dynamic_cast has to tell it from another object
    // so named.
    return dynamic_cast<TOwnedComponentList*>(owner->findChild<QObject*>(ListName, Qt::FindDirectChildrenOnly));
}

// The standard control each Qt class stands for, searched from the most derived class up.
const char* StandardClassName(const char* qtClass, const QObject* component)
{
    struct TEntry {
        const char* Qt;
        const char* Name;
    };
    // Names are compared exactly and each Qt name occurs once, so the order of the rows does not
    // matter; ComponentClassName does the walk through the base classes.
    static constexpr TEntry table[] = {
        {"QDialog", "TForm"},          {"QMainWindow", "TForm"},      {"QLabel", "TLabel"},
        {"QPushButton", "TButton"},    {"QToolButton", "TSpeedButton"}, {"QCheckBox", "TCheckBox"},
        {"QRadioButton", "TRadioButton"}, {"QLineEdit", "TEdit"},    {"QPlainTextEdit", "TMemo"},
        {"QTextEdit", "TMemo"},        {"QComboBox", "TComboBox"},    {"QGroupBox", "TGroupBox"},
        {"QTreeWidget", "TListView"},  {"QListWidget", "TListBox"},   {"QSpinBox", "TSpinEdit"},
        {"QSlider", "TTrackBar"},      {"QScrollArea", "TScrollBox"}, {"QTabWidget", "TPageControl"},
        {"QProgressBar", "TProgressBar"}, {"QScrollBar", "TScrollBar"}, {"QAction", "TMenuItem"},
        {"QMenu", "TPopupMenu"},       {"QTimer", "TTimer"},          {"QFrame", "TPanel"},
    };
    for (const TEntry& e : table)
        if (std::strcmp(qtClass, e.Qt) == 0) return e.Name;
    // The name came from the component's own class chain, so the cast below holds. The answer
    // follows the present state: a plain widget placed inside another one turns from TForm into
    // TPanel.
    if (std::strcmp(qtClass, "QWidget") == 0) {
        const auto* widget = static_cast<const QWidget*>(component);
        return widget->isWindow() ? "TForm" : "TPanel";
    }
    return nullptr;
}

} // namespace
} // namespace orvik::form_components_cpp

namespace orvik {

QObject* AddOwnedComponent(QObject* owner, QObject* component)
{
    using namespace form_components_cpp;
    if (owner == nullptr || component == nullptr) return component;
    TOwnedComponentList* list = ListOf(owner);
    if (list == nullptr) list = new TOwnedComponentList(owner);
    auto& items = list->Items;
    // A destroyed component's entry is null, so a new object at the same address does not match it
    // and is appended.
    if (std::find(items.begin(), items.end(), component) == items.end()) items.emplace_back(component);
    return component;
}

QObject* AddNamedComponent(QObject* owner, QObject* component, const char* name)
{
    // A null owner is accepted, and the component is then named but not listed; the component
    // itself must not be null.
    AddOwnedComponent(owner, component);
    component->setObjectName(QString::fromLatin1(name));
    return component;
}

std::vector<QObject*> OwnedComponents(const QObject* owner)
{
    using namespace form_components_cpp;
    std::vector<QObject*> result;
    if (const TOwnedComponentList* list = ListOf(owner))
        for (const QPointer<QObject>& item : list->Items)
            if (!item.isNull()) result.push_back(item.data());
    return result;
}

void SetComponentClassName(QObject* component, std::string_view className)
{
    using namespace form_components_cpp;
    if (component == nullptr) return;
    component->setProperty(ClassNameProperty, QString::fromUtf8(className.data(), static_cast<qsizetype>(className.size())));
}

std::string ComponentClassName(const QObject* component)
{
    using namespace form_components_cpp;
    if (component == nullptr) return {};
    const QVariant explicitName = component->property(ClassNameProperty);
    if (explicitName.isValid()) return explicitName.toString().toStdString();
    const QMetaObject* meta = component->metaObject();
    constexpr std::string_view ours = "orvik::";
    if (std::string_view name = meta->className(); name.starts_with(ours)) return std::string(name.substr(ours.size()));
    // A QTreeView is not in the table, nor are QAbstractItemView and QAbstractScrollArea above it,
    // so it ends at QFrame and is called TPanel.
    for (const QMetaObject* m = meta; m != nullptr; m = m->superClass())
        if (const char* name = StandardClassName(m->className(), component)) return name;
    return meta->className();
}

void SetComponentTag(QObject* component, std::int32_t tag)
{
    using namespace form_components_cpp;
    if (component != nullptr) component->setProperty(TagProperty, tag);
}

std::int32_t ComponentTag(const QObject* component)
{
    using namespace form_components_cpp;
    if (component == nullptr) return 0;
    const QVariant tag = component->property(TagProperty);
    return tag.isValid() ? tag.toInt() : 0;
}

} // namespace orvik
