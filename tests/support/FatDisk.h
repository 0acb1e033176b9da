#pragma once
// A disk of the kind a lab's memory stick is, for the tests of saves: a FAT or exFAT image made in
// a temporary folder and mounted there, where the file system keeps no hard links, makes no
// unnamed files and takes no flags on a rename. Mounting needs root, the image tools
// (dosfstools, exfatprogs) and FUSE (fusefat; exfat-fuse on a loop device); where any is
// missing, ok() is false and why() says so, for the test to skip by name.

#include "platform/core/FileSave.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace zartest {

class ScopedFatDisk {
  public:
    enum class Kind { Fat, ExFat };

    explicit ScopedFatDisk(Kind kind = Kind::ExFat) {
        if (::geteuid() != 0) {
            why_ = QStringLiteral("mounting a disk image needs root");
            return;
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            why_ = QStringLiteral("no FUSE here (/dev/fuse)");
            return;
        }
        const QString image = dir_.filePath(QStringLiteral("stick.img"));
        mount_ = dir_.filePath(QStringLiteral("stick"));
        QFile file(image);
        if (!dir_.isValid() || !QDir().mkdir(mount_) || !file.open(QIODevice::WriteOnly) ||
            !file.resize(qint64{64} << 20)) {
            why_ = QStringLiteral("no disk image can be made in %1").arg(dir_.path());
            return;
        }
        file.close();
        if (kind == Kind::Fat) {
            if (!Run(QStringLiteral("mkfs.vfat"), {image}) ||
                !Run(QStringLiteral("fusefat"),
                     {QStringLiteral("-o"), QStringLiteral("rw+"), image, mount_}))
                return;
        } else {
            QString device;
            if (!Run(QStringLiteral("losetup"),
                     {QStringLiteral("-f"), QStringLiteral("--show"), image}, &device))
                return;
            device_ = device.trimmed();
            if (!Run(QStringLiteral("mkfs.exfat"), {device_}) ||
                !Run(QStringLiteral("mount.exfat-fuse"), {device_, mount_}))
                return;
        }
        mounted_ = true;
    }
    ~ScopedFatDisk() {
        // A file the test still holds open keeps the disk busy: it goes once let go.
        if (mounted_ && !Run(QStringLiteral("umount"), {mount_}))
            Run(QStringLiteral("umount"), {QStringLiteral("-l"), mount_});
        if (!device_.isEmpty()) Run(QStringLiteral("losetup"), {QStringLiteral("-d"), device_});
    }
    ScopedFatDisk(const ScopedFatDisk&) = delete;
    ScopedFatDisk& operator=(const ScopedFatDisk&) = delete;

    bool ok() const { return mounted_; }
    // Why no disk could be had.
    QString why() const { return why_; }
    // The mounted disk's top folder.
    QString path() const { return mount_; }

  private:
    // Runs a tool to its end (it may wait on the disk: as long as it takes); false with why_ set.
    bool Run(const QString& tool, const QStringList& arguments, QString* output = nullptr) {
        QString program = QStandardPaths::findExecutable(tool);
        if (program.isEmpty())
            program = QStandardPaths::findExecutable(
                tool, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (program.isEmpty()) {
            why_ = QStringLiteral("%1 is not installed (scripts/install-deps.sh installs it)")
                       .arg(tool);
            return false;
        }
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            why_ = QStringLiteral("%1 failed: %2")
                       .arg(tool, QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
            return false;
        }
        if (output) *output = QString::fromLocal8Bit(process.readAllStandardOutput());
        return true;
    }

    QTemporaryDir dir_;
    QString mount_;
    QString device_;
    QString why_;
    bool mounted_ = false;
};

// Every save of this process acts, while it lives, as on a disk that keeps what `disk` says (by
// default none of it: no unnamed files, no hard links, no rename flags, as on exFAT through FUSE).
class ScopedSaveDisk {
  public:
    explicit ScopedSaveDisk(const zar::SaveDisk& disk = {false, false, false})
        : previous_(zar::SetSaveDiskForChecks(disk)) {}
    ~ScopedSaveDisk() { zar::SetSaveDiskForChecks(previous_); }
    ScopedSaveDisk(const ScopedSaveDisk&) = delete;
    ScopedSaveDisk& operator=(const ScopedSaveDisk&) = delete;

  private:
    zar::SaveDisk previous_;
};

// The disks a save is tried on without hard links: what each lacks, named for the test's trace.
struct DiskWithoutLinks {
    const char* what;
    zar::SaveDisk disk;
};
inline constexpr DiskWithoutLinks kDisksWithoutLinks[] = {
    {"exFAT or FAT through FUSE: no unnamed files, hard links nor rename flags",
     {false, false, false}},
    {"FAT in the kernel: no unnamed files nor hard links", {false, false, true}},
    {"a network disk: unnamed files, no hard links", {true, false, false}},
};

// Runs `saves` in a fresh empty folder on each disk of kDisksWithoutLinks, each traced by name.
inline void SaveOnEveryDiskWithoutLinks(const std::function<void(const QString& folder)>& saves) {
    for (const auto& kind : kDisksWithoutLinks) {
        SCOPED_TRACE(kind.what);
        QTemporaryDir dir;
        ScopedSaveDisk disk(kind.disk);
        saves(dir.path());
    }
}

}  // namespace zartest
