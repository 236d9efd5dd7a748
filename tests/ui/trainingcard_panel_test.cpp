// The training card: its form and buttons, the saving popup by the state word, the hooks, and the report writer.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "simulation/vehicle_registry.h"
#include "tests/core/test_support.h"
#include "tests/support/log_capture.h"
#include "tests/ui/driving_world.h"
#include "tests/ui/training_support.h"
#include "tests/ui/support/gui_probe.h"
#include "ui/training_report.h"
#include "ui/trainingcard_panel.h"

namespace {

namespace fs = std::filesystem;

// In ImGui the part from ### on makes the window's identifier and the part before it is the
// visible title; probe lookups use the whole string.
constexpr char const *card_window = "Raport szkolenia###Raport szkolenia";
constexpr char const *saving_window = "Zapisywanie danych";
// Follows from the fixture's start time and names: 2024-3-5 9:7 is written without padding or
// separators as 2024, 3, 5, 9, 7, then come the trainee and the instructor. Changing the initial
// value of now or the names in fill_card changes this too.
constexpr char const *recording = "20243597_Kursant Żółw_Instruktor Łoś";

// Binary mode keeps line ends as written, so the comparisons see the writer's exact bytes. A file
// that cannot be opened gives an empty string, not an error.
std::string file_text(fs::path const &path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool contains(std::string const &text, std::string const &part) { return text.find(part) != std::string::npos; }

// The card with both hooks answering as a test tells them; the archiving one can be held until released.
class test_card : public trainingcard_panel {
public:
    // The panel's clock reads now at the moment it is asked, so a test moves time by storing
    // another value between two presses.
    test_card() : trainingcard_panel("Raport szkolenia", true) {
        clock = [this] { return now.load(); };
    }
    // The writer calls the archiving hook of this class: it must be done before this part goes.
    ~test_card() override {
        // The release must come first: a hook still held would keep in_hook_ set, and the loop
        // below would run to its 30 second limit.
        release();
        auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Two things keep this waiting: the hook is being run, or the state is still archiving
        // although the hook's answer is another one, so the writer has yet to store it. With
        // archive_result equal to state_archiving the second part is left out, because that state
        // would never change and the wait could not end early.
        while ((in_hook_.load() || (state() == state_archiving && archive_result != state_archiving)) &&
               std::chrono::steady_clock::now() < give_up) {
            std::this_thread::yield();
        }
    }
    int start_recording_hook() override { return start_result; }
    int archive_recording_hook(std::string name) override {
        in_hook_.store(true);
        // The name is a plain string, written before the atomic count goes up. A test that has
        // seen the new count can therefore read it without a lock.
        archived_name = name;
        while (held_.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        int const result = archive_result;
        // Counted after the result is read but before it is returned, so a new count alone does
        // not mean that the state is stored. That is why wait_for_writer also looks at the state.
        ++archive_calls;
        in_hook_.store(false);
        return result;
    }
    void hold() { held_.store(true); }
    void release() { held_.store(false); }

    std::atomic<std::int64_t> now{training_support::local_seconds(2024, 3, 5, 9, 7)};
    // The hooks' answers, to be set before the button that leads to them is pressed: 1 is success,
    // and the archiving cases below also use -1, 0 and 2.
    int start_result = 1;
    int archive_result = 1;
    std::atomic<int> archive_calls{0};
    std::string archived_name; // read after the writer is done

private:
    std::atomic<bool> held_{false};
    std::atomic<bool> in_hook_{false};
};

// Waits until the card's writer has called its archiving hook once more and stored the state; bounded,
// not timed: a slow machine only waits longer.
bool wait_for_writer(test_card const &card, int &calls_seen) {
    auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto const waiting = [&] {
        // The first part waits for a call beyond those already seen, the second for the state that
        // follows from it. When the hook answers state_archiving itself, the state never leaves
        // that value, so the count alone ends the wait.
        return card.archive_calls.load() == calls_seen ||
               (card.state() == trainingcard_panel::state_archiving && card.archive_result != card.state());
    };
    while (waiting() && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool const done = !waiting();
    // Remembering the count lets one card be waited on again: a second training on the same card
    // goes on waiting until the count moves from 1 to 2. It is updated after a timeout as well.
    calls_seen = card.archive_calls.load();
    return done;
}

// Runs a card in a scratch folder that is also the working directory, so the relative template and
// reports paths end up there. Members are destroyed in reverse order: the card, which may still
// have a writer to wait for, goes before the probe, the working directory and the folder.
class training_card : public ::testing::Test {
protected:
    training_card() : working_(scratch_.path()) {
        fs::copy_file(training_support::shipped_template(), scratch_.path() / ui::training_report::template_path);
        // The lambda looks up card_ at each frame, so a test may put another card there and go on
        // using the same body.
        body_ = [this] { card_->draw(); };
    }

    // The place and names carry letters outside ASCII, and the remarks hold markup characters,
    // quotes and a line break, so that the report has to carry all of them correctly. Trainee and
    // instructor must match the recording constant.
    void fill_card() {
        training_support::fill(card_->form.place, "Łódź");
        training_support::fill(card_->form.trainee, "Kursant Żółw");
        training_support::fill(card_->form.instructor, "Instruktor Łoś");
        training_support::fill(card_->form.remarks, "a < b & \"c\"\ndruga");
    }
    // A click on a button of the card, or of the saving popup; first two frames, in which a window
    // that fits its contents takes its size.
    void press(char const *label, char const *window = card_window) {
        probe_.frame(body_);
        probe_.frame(body_);
        auto const point = probe_.find(label, window, body_);
        // Keeps an empty point from being dereferenced. A failed ASSERT leaves this helper but not
        // the test that called it, which carries on with its next line.
        ASSERT_TRUE(point) << label;
        probe_.click(*point, body_);
    }
    // Two frames: a popup that fits its contents is hidden in its first.
    bool saving_popup_shown() {
        probe_.frame(body_);
        probe_.frame(body_);
        return gui_probe::probe::drawn_window(saving_window) != nullptr;
    }
    void wait_for_writer() { ASSERT_TRUE(::wait_for_writer(*card_, calls_seen_)); }
    // The ASCII letters the last frame drew (blanks and other letters leave no trace).
    std::string drawn() { return gui_probe::probe::drawn_text(); }
    // The report's text under the recording name.
    std::string report() const { return file_text(scratch_.path() / "reports" / (std::string(recording) + ".html")); }

    test_support::scratch_directory scratch_;
    test_support::working_directory working_;
    gui_probe::probe probe_;
    std::unique_ptr<test_card> card_ = std::make_unique<test_card>();
    int calls_seen_ = 0;
    gui_probe::frame_body body_;
};

} // namespace

// One whole training from 9:07 to 10:15. The recording name keeps the start time even though the
// clock has moved by the end, and the report shows both times.
TEST_F(training_card, a_training_starts_ends_writes_its_report_and_empties_the_form)
{
    fill_card();
    // Emptied first, so that the name found afterwards can only come from the typed characters and
    // not from fill_card.
    training_support::fill(card_->form.trainee, "");
    press("##trainee"); // typed: the field takes UTF-8 from the GUI
    ImGui::GetIO().AddInputCharactersUTF8("Kursant Żółw");
    probe_.frame(body_);
    EXPECT_STREQ(card_->form.trainee.c_str(), "Kursant Żółw");
    EXPECT_FALSE(card_->recording_name());
    press("Rozpocznij szkolenie");
    EXPECT_EQ(card_->recording_name(), recording);
    EXPECT_FALSE(saving_popup_shown()); // the start hook succeeded
    auto const shown = probe_.capture([this] { card_->draw_contents(); });
    EXPECT_TRUE(contains(shown, "Czas rozpoczęcia: 2024-3-5 9:7")) << shown;

    card_->now = training_support::local_seconds(2024, 3, 5, 10, 15);
    press("Zakończ szkolenie");
    wait_for_writer();
    // Checked before any further frame: saving_popup_shown draws the card, and the first frame
    // that sees the finished state resets it to idle.
    EXPECT_EQ(card_->state(), trainingcard_panel::state_finished);
    EXPECT_EQ(card_->archived_name, recording);
    EXPECT_FALSE(saving_popup_shown()); // state 1: the popup closes and the form is reset
    EXPECT_EQ(card_->state(), trainingcard_panel::state_idle);
    EXPECT_FALSE(card_->recording_name());
    EXPECT_FALSE(card_->running());
    EXPECT_TRUE(training_support::all_zero(card_->form.place) && training_support::all_zero(card_->form.trainee) && training_support::all_zero(card_->form.remarks));
    // The reset zeroes the buffers but keeps their lengths, so the fields offer the same room for
    // the next training.
    EXPECT_EQ(card_->form.place.size(), trainingcard_panel::field_size);
    EXPECT_EQ(card_->form.remarks.size(), trainingcard_panel::remarks_size);

    auto const expected = scratch_.path() / "expected.json";
    // The values are given as plain text, with the markup characters and the line break unescaped.
    // The times are unpadded like the card's own: 9:07 appears as 9:7.
    training_support::write_expected(expected, training_support::shipped_template(),
                                 {{"Miejsce: ", "Łódź"},
                                  {"Data: ", "2024-3-5"},
                                  {"Czas: ", "9:7 - 10:15"},
                                  {"Imię (imiona) i nazwisko szkolonego: ", "Kursant Żółw"},
                                  {"Imię i nazwisko instruktora: ", "Instruktor Łoś"},
                                  {"Uwagi: ", "a < b & \"c\"\ndruga"}});
    auto const checked = training_support::run(scratch_.path() / "reports" / (std::string(recording) + ".html"), expected);
    EXPECT_EQ(checked.exit_code, 0) << checked.output;
}

TEST_F(training_card, the_saving_popup_waits_while_archiving_and_closes_when_done)
{
    fill_card();
    press("Rozpocznij szkolenie");
    // Held before the end button is pressed, so the writer cannot finish first and the archiving
    // state lasts as long as the test needs it.
    card_->hold();
    press("Zakończ szkolenie");
    EXPECT_EQ(card_->state(), trainingcard_panel::state_archiving);
    ASSERT_TRUE(saving_popup_shown());
    EXPECT_TRUE(contains(drawn(), "trwaarchiwizacjanagrania...")) << drawn();
    EXPECT_TRUE(card_->recording_name()); // the recording goes on until the popup closes
    // Without the release the hook would go on looping, and the wait below would fail after its 30
    // seconds.
    card_->release();
    wait_for_writer();
    EXPECT_FALSE(saving_popup_shown()); // the frame that sees state 1 closes it
    EXPECT_FALSE(card_->recording_name());
}

TEST_F(training_card, the_archiving_result_chooses_the_popup_text_and_ok_resets_the_form)
{
    // The texts are written as drawn() returns them, without blanks and without letters outside
    // ASCII. Result 2 leaves the card in its archiving state, so the popup has no OK button and
    // stays open.
    struct case_ {
        int archived;
        char const *text;
        bool has_ok;
    } const cases[] = {
        {-1, "Therecordingofthetraininghasnotbeenarchived,pleasedonotstartthenexttrainingbeforemanuallyarchivingthefile!",
         true},
        {0, "Erroroccuredpleasecontactwithadministrator!", true},
        {2, "trwaarchiwizacjanagrania...", false},
    };
    for (auto const &c : cases) {
        card_ = std::make_unique<test_card>();
        // A new card counts its calls from 0. With the 1 left over from the card before, the first
        // call would look like one already seen and the wait would time out.
        calls_seen_ = 0;
        card_->archive_result = c.archived;
        fill_card();
        press("Rozpocznij szkolenie");
        press("Zakończ szkolenie");
        wait_for_writer();
        EXPECT_EQ(card_->state(), c.archived);
        ASSERT_TRUE(saving_popup_shown()) << c.archived;
        EXPECT_TRUE(contains(drawn(), c.text)) << drawn();
        EXPECT_EQ(contains(drawn(), "OK"), c.has_ok) << c.archived;
        if (c.has_ok) {
            press("OK", saving_window);
            EXPECT_FALSE(saving_popup_shown());
            EXPECT_FALSE(card_->running());
            EXPECT_EQ(card_->state(), trainingcard_panel::state_idle);
            EXPECT_TRUE(training_support::all_zero(card_->form.trainee));
        }
    }
}

// The popup that reports archiving also reports a start that failed: an answer of 0 gives the same
// text as archiving result 0, and OK leaves no training running.
TEST_F(training_card, a_failed_start_of_the_recording_shows_its_state)
{
    card_->start_result = 0;
    fill_card();
    press("Rozpocznij szkolenie");
    ASSERT_TRUE(saving_popup_shown());
    EXPECT_TRUE(contains(drawn(), "Erroroccuredpleasecontactwithadministrator!")) << drawn();
    press("OK", saving_window);
    EXPECT_FALSE(card_->running());
    EXPECT_FALSE(saving_popup_shown());
}

TEST_F(training_card, a_report_written_without_template_or_not_at_all_ends_in_state_0)
{
    test_support::log_capture log;
    // The path is relative, so this removes the copy in the scratch folder and not the shipped
    // template.
    fs::remove(ui::training_report::template_path);
    fill_card();
    press("Rozpocznij szkolenie");
    press("Zakończ szkolenie");
    wait_for_writer();
    EXPECT_EQ(card_->state(), trainingcard_panel::state_idle); // the hook's 1 became 0
    // The missing template does not stop the report: the rows are still written, starting with the
    // place, and the failure is told by the state and the log.
    EXPECT_TRUE(report().starts_with("<div><b>Miejsce: </b>Łódź</div><br />\n"));
    EXPECT_EQ(log.count("Bad file: cannot read report template \"report_template.html\""), 1u);
    // Closes the popup and resets the card, so the second training starts from an idle form.
    press("OK", saving_window);

    fs::copy_file(training_support::shipped_template(), scratch_.path() / ui::training_report::template_path);
    fs::remove_all(scratch_.path() / "reports");
    // With the template back in place, writing is all that can fail here. A plain file named
    // reports stands where the folder is needed; the temporary stream closes it at the end of the
    // statement.
    std::ofstream(scratch_.path() / "reports") << "a file where the folder would be";
    fill_card();
    press("Rozpocznij szkolenie");
    press("Zakończ szkolenie");
    wait_for_writer();
    EXPECT_EQ(card_->state(), trainingcard_panel::state_idle);
    EXPECT_EQ(log.count("Bad file: cannot write training report \"reports/" + std::string(recording) + ".html\""), 1u);
}

TEST_F(training_card, destroying_the_card_while_its_writer_runs_joins_it)
{
    // Only the base's own hook runs here, so the writer may outlive nothing but the base part.
    struct slow_card : trainingcard_panel {
        slow_card() : trainingcard_panel("Raport szkolenia", true) {}
        int archive_recording_hook(std::string) override {
            entered().store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            finished().store(true);
            return 1;
        }
        // A local class cannot have static data members, so the flags are statics inside
        // functions. They also outlive the card, which lets the test read them after it is gone.
        static std::atomic<bool> &entered() {
            static std::atomic<bool> flag{false};
            return flag;
        }
        static std::atomic<bool> &finished() {
            static std::atomic<bool> flag{false};
            return flag;
        }
    };
    auto slow = std::make_unique<slow_card>();
    body_ = [&slow] { slow->draw(); };
    press("Rozpocznij szkolenie");
    press("Zakończ szkolenie");
    // The card must not be destroyed before the writer is inside the hook: by then the virtual
    // call has already reached slow_card.
    while (!slow_card::entered().load()) {
        std::this_thread::yield();
    }
    slow.reset();
    // The hook sleeps 200 ms before setting this flag. Finding it set right after reset() shows
    // that the destructor waited for the writer and did not let it run on.
    EXPECT_TRUE(slow_card::finished().load());
}

namespace {

class training_distance : public ui_test::driving_world {
protected:
    training_distance() : working_(scratch_.path()) {
        fs::copy_file(training_support::shipped_template(), scratch_.path() / ui::training_report::template_path);
    }
    // The registry is global, so the vehicle a test adds has to be removed here or it would still
    // be there for the next one.
    ~training_distance() override { simulation::vehicles().clear(); }

    // A training from start to end, the odometer moved from 100 km by the step; the report's text.
    std::string train_and_report(TVehiclePhysics &measured, double step) {
        gui_probe::probe probe;
        test_card card;
        gui_probe::frame_body const body = [&card] { card.draw(); };
        training_support::fill(card.form.trainee, "Kursant Żółw");
        training_support::fill(card.form.instructor, "Instruktor Łoś");
        measured.Odometer = 100.0;
        probe.frame(body);
        probe.frame(body);
        // ASSERT cannot be used in a function that returns a value. value() throws when the button
        // is missing, which also ends the test as failed.
        probe.click(probe.find("Rozpocznij szkolenie", card_window, body).value(), body);
        measured.Odometer += step;
        probe.click(probe.find("Zakończ szkolenie", card_window, body).value(), body);
        int calls_seen = 0;
        EXPECT_TRUE(wait_for_writer(card, calls_seen));
        auto const path = scratch_.path() / "reports" / (std::string(recording) + ".html");
        auto text = file_text(path);
        // The clock and names are the same in each call, so each report has the same path.
        // Removing it keeps a later call from reading an earlier report when its own was not
        // written.
        fs::remove(path);
        return text;
    }

    test_support::scratch_directory scratch_;
    test_support::working_directory working_;
};

} // namespace

TEST_F(training_distance, is_the_player_vehicles_odometer_else_the_last_vehicles)
{
    auto others = std::make_unique<TDynamicObject>();
    others->Physics = std::make_unique<TVehiclePhysics>(0.0, "test", "last", 1);
    auto &last = *others->Physics;
    ASSERT_TRUE(simulation::vehicles().insert(std::move(others), "last"));

    auto const driven = train_and_report(train.physics(), 12.6);
    EXPECT_TRUE(contains(driven, "<div><b>Przebyta odległość: </b>13 km</div><br />\n")) << driven;
    EXPECT_FALSE(contains(train_and_report(train.physics(), 0.0), "Przebyta"));

    simulation::player_cab = nullptr;
    EXPECT_TRUE(contains(train_and_report(last, 2.2), "<b>Przebyta odległość: </b>2 km</div>"));
    // The train moves 12.6 km, but without a player's cab the last vehicle is measured. Its
    // odometer stands still this time, so the row is missing.
    EXPECT_FALSE(contains(train_and_report(train.physics(), 12.6), "Przebyta")); // the player's train is not it now
}
