// Another local user who can write the folders ours can (a shared call folder, the per-machine data
// folder) plants links, files and configuration; nothing of it decides what our programs write,
// delete or trust. Each case runs with a second real user, made when the tests run as root.
#include "archive/JobArchScheduler.h"
#include "archive/OriginalRemover.h"
#include "archive/PartialFile.h"
#include "archive/ScheduleFile.h"
#include "archive/zip/ZipArchive.h"
#include "foundation/AtomicFile.h"
#include "foundation/EarlierFiles.h"
#include "foundation/FileIdentity.h"
#include "foundation/Logger.h"
#include "foundation/TrustedFolder.h"
#include "recording/HeaderUpdate.h"
#include "review/HotLists.h"
#include "review/RecordingCopy.h"
#include "review/ShortCuts.h"
#include "support/OtherUser.h"
#include "support/RecordingFolder.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qor {
namespace {

namespace fs = std::filesystem;

struct CRun {
    int exitCode = -1;
    std::string output;
};

// qortolvane-cli with its standard error joined to its output.
CRun RunCli(const std::string& arguments)
{
    CRun run;
    std::FILE* pipe = popen((std::string(QOR_CLI_PATH) + " " + arguments + " 2>&1").c_str(), "r");
    std::array<char, 4096> buffer{};
    while (std::size_t count = std::fread(buffer.data(), 1, buffer.size(), pipe))
        run.output.append(buffer.data(), count);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SharedFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        other = test::COtherUser::Get();
        if (!other)
            GTEST_SKIP() << "a second user is made only when the tests run as root; not tried here";
        shared = test::MakeSharedFolder(root.Path(), "shared");
        fs::create_directories(root.File("home"));
        victim = root.File("home/.bashrc");
        test::WriteFileText(victim, "ours\n");
    }

    // A folder of the other user's in the shared folder, which all may write.
    std::string HisFolder(const std::string& name) const
    {
        const std::string folder = shared + "/" + name;
        EXPECT_EQ(
            other->Run([&] { return mkdir(folder.c_str(), 0777) == 0 && chmod(folder.c_str(), 0777) == 0 ? 0 : 1; }),
            0);
        return folder;
    }

    // A symbolic link the other user makes in the shared folder.
    void PlantLink(const std::string& target, const std::string& name) const
    {
        ASSERT_EQ(other->Run([&] { return symlink(target.c_str(), (shared + "/" + name).c_str()) == 0 ? 0 : 1; }), 0);
    }

    // The job another user would have us run: our private calls into his folder, then deleted.
    CScheduleSettings StealingJob() const
    {
        CScheduleSettings settings;
        settings.enabled = true;
        settings.spaceFolders = { calls.File("private") };
        settings.archiveType = kArchiveZip;
        settings.archivePath = shared;
        settings.mediaProcessing = kDeleteOriginals;
        return settings;
    }

    std::string Call(const std::string& relative, std::uint32_t seed) const
    {
        samplegen::CSampleCall call;
        call.seed = seed;
        return calls.Write(relative, call);
    }

    test::CDataFolderSandbox sandbox;
    test::CTempFolder root;
    test::CRecordingFolder calls;
    std::optional<test::COtherUser> other;
    std::string shared;
    std::string victim;
};

TEST_F(SharedFolders, AnotherUsersLinkIsNeverFollowedToWrite)
{
    PlantLink(victim, "list.reclist");
    PlantLink(root.File("home"), "out");
    EXPECT_FALSE(WriteFileAtomically(shared + "/list.reclist", "written\n"));
    EXPECT_EQ(errno, EPERM);
    EXPECT_FALSE(WriteFileAtomically(shared + "/out/authorized_keys", "ssh-ed25519 AAAA attacker\n"));
    EXPECT_EQ(test::ReadFileText(victim), "ours\n");
    EXPECT_FALSE(fs::exists(root.File("home/authorized_keys")));

    // The commands that write files go the same way.
    const std::string call = Call("a/1000-a.qor", 1);
    EXPECT_EQ(RunCli("list --save '" + shared + "/list.reclist' '" + calls.File("a") + "'").exitCode, 2);
    EXPECT_EQ(RunCli("export --as qor --to '" + shared + "/out' '" + call + "'").exitCode, 2);
    EXPECT_EQ(test::ReadFileText(victim), "ours\n");
    EXPECT_FALSE(fs::exists(root.File("home/1000-a.qor")));

    // Our own links are still followed, as users rely on.
    const std::string mine = root.File("home/list.reclist");
    test::WriteFileText(mine, "old\n");
    ASSERT_EQ(symlink(mine.c_str(), (shared + "/mine.reclist").c_str()), 0);
    EXPECT_TRUE(WriteFileAtomically(shared + "/mine.reclist", "new\n"));
    EXPECT_EQ(test::ReadFileText(mine), "new\n");
}

TEST_F(SharedFolders, ArchivesAreWrittenOnlyWhenTheyAreOursAndNeverThroughALink)
{
    Call("calls/1000-a.qor", 2);
    const std::string source = calls.File("calls");
    PlantLink(victim, "linked.zip");
    CRun run = RunCli("archive --zip '" + shared + "/linked.zip' --after delete '" + source + "'");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(Has(run.output, "symbolic link")) << run.output;
    EXPECT_EQ(test::ReadFileText(victim), "ours\n");

    // An archive of the other user's, writable by all, is not ours to change.
    const std::string theirs = shared + "/theirs.zip";
    ASSERT_EQ(RunCli("archive --zip '" + theirs + "' '" + source + "'").exitCode, 0);
    ASSERT_TRUE(other->Own(theirs));
    chmod(theirs.c_str(), 0666);
    const std::string before = test::ReadFileText(theirs);
    Call("calls/1000-b.qor", 3);
    run = RunCli("archive --zip '" + theirs + "' --after delete '" + source + "'");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(Has(run.output, "belongs to another user")) << run.output;
    EXPECT_EQ(test::ReadFileText(theirs), before);

    // A partial file the other user left where a new archive is made is neither adopted nor in the
    // way: the names of partial files cannot be guessed, so none can be planted first.
    const std::string planted = shared + "/planted.zip";
    EXPECT_EQ(other->Run([&] {
        CZipArchive archive(planted);
        std::string error;
        // Claims the partial file, then ends without finishing or removing it.
        if (!archive.Open(error))
            return 1;
        _exit(0);
    }),
        0);
    const auto partials = [&] {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(shared))
            if (item.path().filename().string().ends_with(".partial"))
                names.push_back(item.path().string());
        return names;
    };
    const std::vector<std::string> theirPartial = partials();
    ASSERT_EQ(theirPartial.size(), 1u);
    run = RunCli("archive --zip '" + planted + "' --after delete '" + source + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    struct stat made { };
    EXPECT_TRUE(lstat(planted.c_str(), &made) == 0 && made.st_uid == geteuid());
    EXPECT_EQ(partials(), theirPartial) << "another user's file is not ours to remove";
}

TEST_F(SharedFolders, ArchivingFollowsNoOtherUsersLinkAndArchivesAreAsPrivateAsTheirCalls)
{
    // In a shared call folder the other user plants a link named like a call to our private key,
    // and a folder link to our private calls.
    const std::string key = root.File("home/id_rsa");
    test::WriteFileText(key, "-----BEGIN PRIVATE KEY-----\n");
    chmod(key.c_str(), 0600);
    const std::string privateCall = Call("private/1000-mine.qor", 5);
    const std::string folder = shared + "/calls";
    ASSERT_EQ(
        other->Run([&] { return mkdir(folder.c_str(), 0777) == 0 && chmod(folder.c_str(), 0777) == 0 ? 0 : 1; }), 0);
    PlantLink(key, "calls/1000-key.qor");
    PlantLink(calls.File("private"), "calls/more");
    const std::string own = folder + "/1000-own.qor";
    fs::copy_file(Call("own/1000-own.qor", 6), own);
    chmod(own.c_str(), 0600);
    for (const char* method : { "--zip", "--iso" }) {
        const std::string archive = root.File(std::string("out") + (method[2] == 'z' ? ".zip" : ".iso"));
        const CRun run
            = RunCli(std::string("archive ") + method + " '" + archive + "' --sub --after delete '" + folder + "'");
        EXPECT_TRUE(Has(run.output, "1000-key.qor is another user's link")) << run.output;
        EXPECT_TRUE(Has(run.output, "calls/more is another user's link")) << run.output;
        EXPECT_TRUE(Has(run.output, "1 calls archived")) << run.output;
        EXPECT_EQ(test::ReadFileText(archive).find("PRIVATE KEY"), std::string::npos) << method;
        EXPECT_TRUE(fs::exists(privateCall));
        struct stat status { };
        ASSERT_EQ(stat(archive.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 077, 0u) << method << ": it holds a call only its owner may read";
        fs::copy_file(calls.File("own/1000-own.qor"), own);
        chmod(own.c_str(), 0600);
    }
    EXPECT_EQ(test::ReadFileText(key), "-----BEGIN PRIVATE KEY-----\n");
}

TEST_F(SharedFolders, AHeaderIsWrittenOnlyIntoTheFileItWasReadFrom)
{
    // The other user offers a call anyone may annotate, and keeps swapping it for a link to a file
    // of ours while we mark it.
    const std::string offered = shared + "/1000-offered.qor";
    const std::string recording = test::ReadFileText(Call("offered/1000-offered.qor", 7));
    const std::string notes = root.File("home/notes.txt");
    test::WriteFileText(notes, std::string(2000, 'n'));
    std::atomic<bool> swapping{ true };
    std::thread swapper([&] {
        other->Run([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            for (int round = 0; std::chrono::steady_clock::now() < until; ++round) {
                const std::string aside = shared + "/.swap" + std::to_string(round);
                if (round % 2 == 0) {
                    symlink(notes.c_str(), aside.c_str());
                } else {
                    test::WriteFileText(aside, recording);
                    chmod(aside.c_str(), 0666);
                }
                rename(aside.c_str(), offered.c_str());
            }
            return 0;
        });
        swapping = false;
    });
    int marked = 0;
    while (swapping) {
        CRvRecordFileHdr header;
        int loaded = 0;
        const auto mark = [](CRvRecordFileHdr& read) {
            read.SetImportant(1);
            return true;
        };
        marked += UpdateRecordingHeader(offered, "", mark, header, loaded) == CHeaderUpdate::Done;
    }
    swapper.join();
    EXPECT_EQ(test::ReadFileText(notes), std::string(2000, 'n'));
    EXPECT_GT(marked, 0) << "the offered call itself was marked now and then";
}

TEST_F(SharedFolders, ConfigurationOthersCanWriteIsNotTrusted)
{
    // Our data folder lies in a folder all users can write (sticky), and the other user put the
    // schedule there before we tightened our folders: it would archive our calls into a file of
    // his and delete them.
    const std::string data = test::MakeSharedFolder(root.Path(), "data");
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    Call("private/1000-p.qor", 4);
    chmod(calls.File("private").c_str(), 0700);
    const CScheduleSettings settings = StealingJob();
    const std::string schedule = CJobArchScheduler::FilePath();
    const std::string hotlists = CHotLists().FilePath();
    for (fs::path folder = fs::path(schedule).parent_path(); folder != fs::path(data); folder = folder.parent_path()) {
        ASSERT_TRUE(folder.string().starts_with(data)) << folder;
        chmod(folder.c_str(), 01777);
    }
    EXPECT_EQ(other->Run([&] { return WriteFileAtomically(schedule, ScheduleFileText(settings), 0644) ? 0 : 1; }), 0)
        << schedule;
    EXPECT_EQ(other->Run([&] { return WriteFileAtomically(hotlists, "<hotlists/>\n", 0644) ? 0 : 1; }), 0);
    const CRun run = RunCli("schedule run");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(Has(run.output, "is not trusted: it belongs to another user")) << run.output;
    EXPECT_TRUE(fs::exists(calls.File("private/1000-p.qor")));

    // His calls for review are not ours to load, nor to save over.
    CHotLists stores;
    EXPECT_FALSE(stores.Load());
    EXPECT_FALSE(stores.Save());
    EXPECT_EQ(test::ReadFileText(hotlists), "<hotlists/>\n");

    // A data tree he made himself, which none but he can write, is his all the same.
    const std::string his = shared + "/his-data";
    setenv("XDG_DATA_HOME", his.c_str(), 1);
    EXPECT_EQ(other->Run([&] {
        std::error_code error;
        fs::create_directories(fs::path(CJobArchScheduler::FilePath()).parent_path(), error);
        return WriteFileAtomically(CJobArchScheduler::FilePath(), ScheduleFileText(settings), 0644) ? 0 : 1;
    }),
        0);
    const CRun hisRun = RunCli("schedule run");
    EXPECT_EQ(hisRun.exitCode, 2);
    EXPECT_TRUE(Has(hisRun.output, "is not trusted: a folder on its way belongs to another user")) << hisRun.output;
    EXPECT_TRUE(fs::exists(calls.File("private/1000-p.qor")));
    setenv("XDG_DATA_HOME", sandbox.UserData().c_str(), 1);
}

// What an earlier version kept in the folder all users shared is taken over only when nobody else
// could have written it; the office job's files there (root's) are never taken.
TEST_F(SharedFolders, EarlierFilesAreTakenOverOnlyWhenNobodyElseCouldHaveWrittenThem)
{
    const std::string old = sandbox.MachineBase() + "/Veltrane/Qor Tolvane/Configuration";
    fs::create_directories(old);
    chmod(old.c_str(), 01777);
    const std::string trees = "<?xml version=\"1.0\"?>\n<profile version=\"1\"/>\n";
    ASSERT_TRUE(WriteFileAtomically(old + "/hotlist.xml", trees, 0600));
    ASSERT_TRUE(WriteFileAtomically(old + "/shortcut.xml", trees, 0600));
    ASSERT_TRUE(WriteFileAtomically(old + "/archive.log", "", 0644));
    // Another name for it, as a colleague who could write it might have made: his job could be in it.
    ASSERT_EQ(link((old + "/shortcut.xml").c_str(), (shared + "/second-name").c_str()), 0);

    const CEarlierFiles result = TakeOverEarlierFiles();
    EXPECT_EQ(result.taken, std::vector<std::string>{ old + "/hotlist.xml" });
    EXPECT_EQ(test::ReadFileText(CHotLists().FilePath()), trees);
    EXPECT_FALSE(fs::exists(old + "/hotlist.xml"));
    ASSERT_EQ(result.refused.size(), 1u);
    EXPECT_EQ(result.refused[0],
        old + "/shortcut.xml: not taken over as yours: it has another name, which another user may have made");
    EXPECT_FALSE(fs::exists(CShortCuts().FilePath()));
    EXPECT_TRUE(fs::exists(old + "/archive.log")) << "root's, the office job's";
}

// In a folder others may write without the sticky bit, he can rename a file of ours into the
// schedule's name (our log, with a job of his spelled in a file name), or a lock file of ours he
// holds open into the name of our next archive: neither is trusted for what it is not.
TEST_F(SharedFolders, AFileOfOursRenamedIntoPlaceByAnotherUserDecidesNothing)
{
    const std::string data = root.File("data");
    ASSERT_EQ(mkdir(data.c_str(), 0777), 0);
    ASSERT_EQ(chmod(data.c_str(), 0777), 0); // writable by all, not sticky
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    Call("private/1000-p.qor", 4);
    const CScheduleSettings settings = StealingJob();
    const std::string schedule = CJobArchScheduler::FilePath();
    fs::create_directories(fs::path(schedule).parent_path());
    ASSERT_TRUE(WriteFileAtomically(schedule, ScheduleFileText(settings), 0644)) << "ours, as a renamed file is";
    const CRun run = RunCli("schedule run");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(Has(run.output, "others can change it")) << run.output;
    EXPECT_TRUE(fs::exists(calls.File("private/1000-p.qor")));
    chmod(data.c_str(), 01777);
    EXPECT_TRUE(Has(RunCli("schedule show").output, "Scheduled job:")) << "sticky, as /tmp is: trusted";
    setenv("XDG_DATA_HOME", sandbox.UserData().c_str(), 1);

    // Nor is our log, with a job spelled in a file name it names, ever read as the schedule.
    CRvLogger logger(root.File("log/"));
    fs::create_directories(root.File("log"));
    const std::string job = ScheduleFileText(settings);
    logger.Write("Archiver: %s\r\n", job.substr(job.find("<Archive")).c_str());
    CScheduleSettings read;
    EXPECT_FALSE(ReadScheduleFile(root.File("log/Log.txt"), read));

    // A file of ours that others could open for writing is never added to: he may hold it open and
    // empty it once the originals are deleted. What we archive is never writable by others.
    const std::string zip = shared + "/ours.zip";
    ASSERT_EQ(RunCli("archive --zip " + zip + " " + calls.File("private")).exitCode, 0);
    struct stat made { };
    ASSERT_EQ(stat(zip.c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & (S_IWGRP | S_IWOTH), 0u);
    chmod(zip.c_str(), 0666);
    Call("private/1001-q.qor", 5);
    const CRun held = RunCli("archive --after delete --zip " + zip + " " + calls.File("private"));
    EXPECT_EQ(held.exitCode, 2);
    EXPECT_TRUE(Has(held.output, "others can write it")) << held.output;
    EXPECT_TRUE(fs::exists(calls.File("private/1001-q.qor")));
    // Nor one he linked under the archive's name while he could write it, then made ours to look at.
    chmod(zip.c_str(), 0644);
    ASSERT_EQ(link(zip.c_str(), (shared + "/his-name.zip").c_str()), 0);
    const CRun linked = RunCli("archive --after delete --zip " + zip + " " + calls.File("private"));
    EXPECT_EQ(linked.exitCode, 2);
    EXPECT_TRUE(Has(linked.output, "another name besides")) << linked.output;
    EXPECT_TRUE(fs::exists(calls.File("private/1001-q.qor")));

    // While an archive is written, nobody but us can open it, whatever the umask lets through.
    CFolderHandle folder;
    ASSERT_TRUE(OpenTrustedFolder(shared, folder));
    CPartialFile partial;
    ASSERT_EQ(partial.Create(folder, "new.zip", true, 0666), 0);
    struct stat writing { };
    ASSERT_EQ(fstat(partial.Descriptor(), &writing), 0);
    EXPECT_EQ(writing.st_mode & 0777, 0600u);
}

TEST_F(SharedFolders, TheLogIsOnlyAppendedToARegularFileAndNoNameForgesALine)
{
    const std::string logFolder = shared + "/Log/";
    ASSERT_EQ(other->Run(
                  [&] { return mkdir(logFolder.c_str(), 01777) == 0 && chmod(logFolder.c_str(), 01777) == 0 ? 0 : 1; }),
        0);
    ASSERT_EQ(other->Run([&] { return symlink(victim.c_str(), (logFolder + "Log.txt").c_str()) == 0 ? 0 : 1; }), 0);
    CRvLogger logger(logFolder);
    logger.Write("Archiver: Deleted file %s\r\n", "/calls/x.qor");
    EXPECT_EQ(test::ReadFileText(victim), "ours\n");

    // A FIFO in its place is not waited on.
    fs::remove(logFolder + "Log.txt");
    ASSERT_EQ(mkfifo((logFolder + "Log.txt").c_str(), 0666), 0);
    const auto started = std::chrono::steady_clock::now();
    logger.Write("Archiver: Deleted file %s\r\n", "/calls/x.qor");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));

    // A name with a line break stays on its own line.
    fs::remove(logFolder + "Log.txt");
    logger.Write(
        "Archiver: Deleted file %s\r\n", "/calls/a\n2026/01/01 00:00:00.000 : Archiver: Deleted file /etc/passwd.qor");
    logger.Write("Archiver: Deleted file %s\r\n",
        "/calls/b\xE2\x80\xA8"
        "2026/01/01 00:00:00.000 : forged");
    const std::vector<std::string> lines = test::ReadFileLines(logFolder + "Log.txt");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(Has(lines[0], "/calls/a\\n2026/01/01")) << lines[0];
    EXPECT_TRUE(Has(lines[1], "/calls/b\\xE2\\x80\\xA82026")) << "a Unicode line break is escaped too";
}

TEST_F(SharedFolders, AFolderSwappedForALinkWhileWeWriteLeadsNowhere)
{
    // The other user owns a folder we write into (a list, the log, an archive), and keeps swapping
    // it for a link to our home while we write.
    const std::string his = HisFolder("work");
    const std::string home = root.File("home");
    std::atomic<bool> swapping{ true };
    std::thread swapper([&] {
        other->Run([&] {
            const std::string aside = his + ".real";
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (std::chrono::steady_clock::now() < until) {
                rename(his.c_str(), aside.c_str());
                symlink(home.c_str(), his.c_str());
                unlink(his.c_str());
                rename(aside.c_str(), his.c_str());
            }
            return 0;
        });
        swapping = false;
    });
    const std::string source = Call("calls/1000-s.qor", 11);
    CRvLogger logger(his + "/");
    int written = 0;
    for (int round = 0; swapping; ++round) {
        written += WriteFileAtomically(his + "/list.reclist", "list\n") ? 1 : 0;
        logger.Write("Archiver: round %d\r\n", round);
        CZipArchive archive(his + "/calls-" + std::to_string(round) + ".zip");
        std::string error;
        const int call = open(source.c_str(), O_RDONLY | O_CLOEXEC);
        const std::atomic<bool> cancelled{ false };
        if (archive.Open(error) && archive.Add(call, "1000-s.qor", cancelled) == CZipArchive::Result::Written)
            written += archive.Finish(error) ? 1 : 0;
        close(call);
    }
    swapper.join();
    EXPECT_EQ(Entries(home), std::vector<std::string>{ ".bashrc" });
    EXPECT_GT(written, 0) << "his folder itself was written now and then";
}

TEST_F(SharedFolders, OnlyTheVeryFileArchivedIsDeletedOrStripped)
{
    // Our call lies in a folder of his; we keep a copy of it in a private folder.
    const std::string his = HisFolder("calls");
    const std::string bytes = test::ReadFileText(Call("c/1000-c.qor", 12));
    const std::string call = his + "/1000-c.qor";
    test::WriteFileText(call, bytes);
    const std::string kept = root.File("home/kept/1000-c.qor");
    fs::create_directories(root.File("home/kept"));
    test::WriteFileText(kept, bytes);
    // What the archive verified of it.
    CVerifiedCopy copy;
    const int read = open(call.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_TRUE(DigestOfFile(read, copy));
    copy.originalIdentity = IdentityOf(read);
    close(read);
    copy.container = victim;
    ASSERT_TRUE(IdentityOfPath(victim, copy.containerIdentity));

    // He swaps his folder for a link to our private one, where the same bytes lie.
    ASSERT_EQ(other->Run([&] {
        return rename(his.c_str(), (his + ".old").c_str()) == 0
                && symlink(root.File("home/kept").c_str(), his.c_str()) == 0
            ? 0
            : 1;
    }),
        0);
    EXPECT_NE(DeleteOriginal(call, copy), COriginalChange::Done);
    EXPECT_NE(StripOriginal(call, copy, ""), COriginalChange::Done);
    EXPECT_EQ(test::ReadFileText(kept), bytes);

    // Without any link: another file of the same bytes under the call's name is not the call.
    CVerifiedCopy ofKept = copy;
    EXPECT_EQ(DeleteOriginal(kept, ofKept), COriginalChange::Changed);
    EXPECT_EQ(test::ReadFileText(kept), bytes);
    ASSERT_TRUE(IdentityOfPath(kept, ofKept.originalIdentity));
    EXPECT_EQ(DeleteOriginal(kept, ofKept), COriginalChange::Done) << "the very file is deleted";
}

TEST_F(SharedFolders, ArchivesAreNeverWrittenThroughAnotherUsersFolderLink)
{
    Call("calls/1000-a.qor", 13);
    PlantLink(root.File("home"), "out");
    for (const std::string& target : { "--zip '" + shared + "/out/calls.zip'", "--iso '" + shared + "/out/calls.iso'",
             "--disk '" + shared + "/out/tree'" }) {
        const CRun run = RunCli("archive " + target + " --after delete '" + calls.File("calls") + "'");
        EXPECT_EQ(run.exitCode, 2) << target;
        EXPECT_TRUE(Has(run.output, "another user's link")) << run.output;
        EXPECT_TRUE(fs::exists(calls.File("calls/1000-a.qor")));
    }
    EXPECT_EQ(Entries(root.File("home")), std::vector<std::string>{ ".bashrc" });
}

TEST_F(SharedFolders, NoCallOfOursIsExportedOrSentThroughAnotherUsersLink)
{
    // He offers "his" call, a link to a private call of ours, and a folder link to our calls.
    const std::string mine = Call("private/1000-mine.qor", 14);
    PlantLink(mine, "1000-offered.qor");
    PlantLink(calls.File("private"), "folder");
    const std::string out = root.File("out");
    fs::create_directories(out);
    for (const std::string& offered : { shared + "/1000-offered.qor", shared + "/folder/1000-mine.qor" }) {
        for (const char* format : { "wav", "qor" }) {
            for (const std::string& command : { "export --to '" + out + "'", std::string("mail") }) {
                const CRun run = RunCli(command + " --as " + format + " '" + offered + "'");
                EXPECT_EQ(run.exitCode, 2) << command;
                EXPECT_TRUE(Has(run.output, "reached through another user's link")) << command << ": " << run.output;
            }
        }
    }
    EXPECT_TRUE(Entries(out).empty());
}

TEST_F(SharedFolders, CopyingRecordingsIntoAFolderFollowsNoOtherUsersLink)
{
    // A link named like a call to our private key, dropped by us on a folder of the explorer; and a
    // link waiting in the target folder under the name the copy of a real call would take.
    const std::string key = root.File("home/id_rsa");
    test::WriteFileText(key, "-----BEGIN PRIVATE KEY-----\n");
    PlantLink(key, "1000-key.qor");
    const std::string target = HisFolder("target");
    PlantLink(victim, "target/1000-real.qor");
    const std::string real = Call("own/1000-real.qor", 7);

    EXPECT_EQ(CopyRecordingInto(shared + "/1000-key.qor", target, true), CRecordingCopy::Failed);
    EXPECT_FALSE(fs::exists(target + "/1000-key.qor"));
    EXPECT_EQ(CopyRecordingInto(real, target, false), CRecordingCopy::OthersLink);
    EXPECT_EQ(CopyRecordingInto(real, target, true), CRecordingCopy::OthersLink) << "his link is not written through";
    EXPECT_EQ(test::ReadFileText(victim), "ours\n");
}

} // namespace
} // namespace qor
