// The note service from the sharing panel: ticking "Evernote" signs in
// through the browser (a script that follows the service's redirect back
// into the application, as a browser would), a page shared to it arrives
// at the loopback note store as a note, and the settings log out and in.

#include "tests/e2e/JourneyTest.h"
#include "tests/e2e/Layout.h"
#include "tests/sharing/NoteServiceTestServer.h"

#include <csignal>
#include <cstdlib>

namespace e2e {
namespace {

using NoteServiceJourney = JourneyTest;
using sharing_test::NoteServiceTestServer;

TEST_F(NoteServiceJourney, SignInFromTheSharingPanelShareAPageThenLogOutAndInFromSettings) {
    NoteServiceTestServer server;
    server.setNotebooks({{"g1", "First"}});
    ASSERT_NO_FATAL_FAILURE(
        writeFile(home() + "/settings.json",
                  "{\"evernoteHost\": \"" + server.baseUrl() + "\", \"evernoteConsumerKey\": \"" +
                      NoteServiceTestServer::kConsumerKey + "\", \"evernoteConsumerSecret\": \"" +
                      NoteServiceTestServer::kConsumerSecret + "\"}",
                  QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_NO_FATAL_FAILURE(useFetchingBrowser());

    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(openNotebook(0));
    tap(layout::kShareButton);
    ASSERT_TRUE(waitForScreen("Popover shown: Sharing"));
    tap(layout::kShareToEvernote);
    ASSERT_TRUE(waitFor("NoteServiceSession: signed in"));
    ASSERT_TRUE(waitFor("EvernoteSharer: 1 notebooks listed"));
    ASSERT_TRUE(waitForNoOverlay());
    EXPECT_EQ(server.badSignatures(), 0);

    // Linked now: the row ticks, and the page goes out as a note.
    tap(layout::kShareToEvernote);
    capture("evernote-ticked");
    tap(layout::kShareGo);
    ASSERT_TRUE(waitFor("EvernoteSharer: note created"));
    ASSERT_TRUE(waitForNoOverlay());
    ASSERT_NO_FATAL_FAILURE(goHome());

    // In the settings the linked row logs out; tapped again it signs in anew.
    tap(layout::kSettingsButton);
    ASSERT_TRUE(waitForScreen("Popover shown: Settings"));
    tap(layout::kSettingsEvernote);
    ASSERT_TRUE(settle());
    tap(layout::kSettingsEvernote);
    ASSERT_TRUE(waitFor("NoteServiceSession: signed in"));
    ASSERT_TRUE(waitFor("Settings: DropBox Log In, Evernote Log Out"));
    EXPECT_EQ(server.tokenRequests(), 4);
    ASSERT_NO_FATAL_FAILURE(quit(SIGTERM));

    const auto notes = server.createdNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].note.title, "Ideas");
    EXPECT_EQ(notes[0].note.notebookGuid, "g1");
    ASSERT_EQ(notes[0].note.resources.size(), 1u);
    const auto& resource = notes[0].note.resources[0];
    EXPECT_EQ(resource.mime, "image/jpg");
    ASSERT_TRUE(resource.data && resource.data->body);
    EXPECT_GT(resource.data->body->size(), 10000u);
    // JPEG data, as the page's image.
    EXPECT_EQ((*resource.data->body)[0], 0xFF);
    EXPECT_EQ((*resource.data->body)[1], 0xD8);
}

} // namespace
} // namespace e2e
