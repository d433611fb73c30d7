// The program updated while it runs: a package update writes a new program file under the same name
// (or removes it with its folder), and the settings of the run that was going on are kept where the
// next start reads them. The real program runs in a process of its own from a folder of the test's,
// and is closed as a window manager closes it, through the X server; offscreen there is none.
#include "platform/TestFolder.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#ifdef ORVIK_HAVE_XCB
#include "platform/qt/X11Connection.h"

#include <xcb/xcb.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvik::program_update_tests {
namespace {

namespace fs = std::filesystem;

#ifdef ORVIK_HAVE_XCB
// Asks for a single 32-bit unit of type CARDINAL. A window that has gone, a missing property and
// one of another type all end as nullopt, because the reply is then null or carries no value
// bytes.
std::optional<std::uint32_t> CardinalProperty(xcb_connection_t* AConnection, xcb_window_t AWindow, xcb_atom_t AName)
{
    // xcb hands out replies allocated with malloc, so they are released with free and not delete.
    // The null error pointer drops the error details; a failed request just shows as a null reply.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(AConnection, xcb_get_property(AConnection, 0, AWindow, AName, XCB_ATOM_CARDINAL, 0, 1),
                               nullptr),
        &std::free);
    // The length is in bytes, so 4 means exactly one 32-bit value.
    if (!reply || xcb_get_property_value_length(reply.get()) != 4) return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

// Any property type is accepted, since titles are stored under more than one text type. The limit
// counts 32-bit units: 256 of them give at most 1024 bytes of title.
std::string NameProperty(xcb_connection_t* AConnection, xcb_window_t AWindow)
{
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(AConnection, xcb_get_property(AConnection, 0, AWindow, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                               nullptr),
        &std::free);
    if (!reply) return {};
    // The value is not zero-terminated, so the string is built from the reported length.
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// Viewable means that the window and its ancestors are mapped; a window that is mapped inside an
// unmapped parent does not count.
bool Viewable(xcb_connection_t* AConnection, xcb_window_t AWindow)
{
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
        xcb_get_window_attributes_reply(AConnection, xcb_get_window_attributes(AConnection, AWindow), nullptr), &std::free);
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The shown main window of the process, wherever a window manager has put it in the tree.
std::optional<xcb_window_t> MainWindowOf(xcb_connection_t* AConnection, xcb_window_t AParent, std::uint32_t APid)
{
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(AConnection, xcb_query_tree(AConnection, AParent), nullptr), &std::free);
    // A window can disappear between being listed and being queried; its branch then counts as
    // holding no match.
    if (!tree) return std::nullopt;
    const xcb_atom_t pidAtom = ServerAtom(AConnection, "_NET_WM_PID");
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t child = children[i];
        // An empty optional never equals the pid, so windows without the property drop out here.
        // The title is compared by its start, which leaves room for a file name after it.
        if (CardinalProperty(AConnection, child, pidAtom) == APid && Viewable(AConnection, child) &&
            NameProperty(AConnection, child).starts_with("Orvik 0.51"))
            return child;
        // Depth first: a window manager's frame does not match itself, but the program's window
        // may be its child.
        if (const std::optional<xcb_window_t> inside = MainWindowOf(AConnection, child, APid)) return inside;
    }
    return std::nullopt;
}

// What the window manager's close button sends.
void AskToClose(xcb_connection_t* AConnection, xcb_window_t AWindow)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = AWindow;
    message.type = ServerAtom(AConnection, "WM_PROTOCOLS");
    message.data.data32[0] = ServerAtom(AConnection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window, here the program under test.
    xcb_send_event(AConnection, 0, AWindow, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    // xcb buffers requests, and the caller next waits on the process, not on the connection;
    // unflushed, the message might never leave.
    xcb_flush(AConnection);
}
#endif

// Linux appends "(deleted)" to the path of a running program whose file was unlinked or replaced,
// so a path built from it would leave such names. Folders are checked as well as files, each by
// its own last component.
std::vector<std::string> DeletedNames(const fs::path& AFolder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(AFolder))
        if (entry.path().filename().string().find("(deleted)") != std::string::npos) names.push_back(entry.path().string());
    return names;
}

// Each case starts a private copy of the program, waits for its window, changes the files under
// it, closes it and then looks at where the settings went.
TEST(ProgramUpdate, TheSettingsOfARunGoWhereTheNextStartReadsThemWhenTheProgramIsUpdatedMeanwhile)
{
#ifdef ORVIK_HAVE_XCB
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "no X server to close it through";
    xcb_connection_t* connection = X11Connection();
    ASSERT_NE(connection, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    struct Case {
        const char* Name;
        std::function<void(const fs::path& AProgram)> Update;
        bool FolderKept;
    };
    const Case cases[] = {
        {"a new program file under the same name",
         [](const fs::path& AProgram) {
             // Writing beside the program and renaming gives the name a new file, while the
             // running process keeps the old one. Linux refuses to write into a program file that
             // is being executed.
             fs::copy_file(ORVIK_BUILT_PROGRAM, AProgram.string() + ".new");
             fs::rename(AProgram.string() + ".new", AProgram);
         },
         true},
        {"the program and its folder removed", [](const fs::path& AProgram) { fs::remove_all(AProgram.parent_path()); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TTestFolder folder;
        for (const char* name : {"config", "data/Orvik", "cache", "app"}) fs::create_directories(folder / name);
        // With a language already chosen, the start does not stop at the language question.
        folder.Write("data/Orvik/language.ini", "[Settings]\nlanguage=pl\n");
        const fs::path program = folder / "app" / "orvik";
        fs::copy_file(ORVIK_BUILT_PROGRAM, program);
        folder.Write("app/orvik.ini", "[Settings]\nmask_opacity=30\n");

        QProcess run;
        // The rest of the environment is passed on, since the program needs the display settings
        // to reach the same X server.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((folder / "config").string()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString((folder / "data").string()));
        environment.insert("XDG_CACHE_HOME", QString::fromStdString((folder / "cache").string()));
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QString::fromStdString(program.string()), {});
        ASSERT_TRUE(run.waitForStarted(5000));
        const auto pid = static_cast<std::uint32_t>(run.processId());
        std::optional<xcb_window_t> window;
        // The lambda keeps the found window for the close request below; the process being started
        // does not mean its window is shown yet.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (window = MainWindowOf(connection, root, pid)).has_value(); }, 20000));

        // The update has to fall between the window appearing and the close request, so that the
        // program started from the old file and ends after the change.
        c.Update(program);
        AskToClose(connection, *window);
        ASSERT_TRUE(run.waitForFinished(20000));
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0);

        // The run's own settings (its window's place) are in, beside what the file held.
        const fs::path kept = c.FolderKept ? folder / "app" / "orvik.ini" : folder / "config" / "Orvik" / "orvik.ini";
        const std::string settings = test::ReadFile(kept);
        EXPECT_NE(settings.find("window.main.left="), std::string::npos) << settings;
        // In the other case the file with this value was removed together with its folder, so
        // there is nothing to carry over.
        if (c.FolderKept) {
            EXPECT_NE(settings.find("mask_opacity=30"), std::string::npos) << settings;
        }
        // Saving must not bring a removed program folder back.
        EXPECT_EQ(fs::exists(folder / "app"), c.FolderKept);
        EXPECT_EQ(DeletedNames(folder.Path()), std::vector<std::string>{});
    }
#else
    GTEST_SKIP() << "built without the X client library";
#endif
}

} // namespace
} // namespace orvik::program_update_tests
