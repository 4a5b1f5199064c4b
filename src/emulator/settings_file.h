// The program's own settings file: plain "key = value" lines, one setting a
// line, '#' starting a comment. It is read tolerantly and written back so that
// it never holds less than it did: lines the program does not understand
// (unknown keys, bad values, comments, damage) are kept as they were, and a
// known key's line is rewritten in place.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Files {

class SettingsFile {
public:
    // The largest file read; anything larger is left alone and never written.
    static constexpr size_t kMaxBytes = 256 * 1024;

    // Reads `path`. A missing file is an empty one. A file that cannot be read
    // (too large, unreadable, not a regular file) gives false with a note, and
    // the store then refuses to write over it.
    bool Load(const std::string& path);

    // The value of the key's last line, trimmed; none when the key is absent.
    std::optional<std::string> Get(const std::string& key) const;
    // Sets the key's last line (or appends one); a value is one line of text.
    void Set(const std::string& key, const std::string& value);
    void Remove(const std::string& key);
    // Every key in the file, in order (each once).
    std::vector<std::string> Keys() const;

    // Writes the file atomically (Files::ReplaceFileAtomically) when something
    // changed since it was read or last written; false when the write failed
    // or the file was not one this store could read.
    bool Save();

    // What was wrong with the file, one note per line concerned ("line 4: no
    // '=' (ignored)"); the program adds its own for unknown keys and bad values.
    std::vector<std::string>& Notes() { return notes_; }
    const std::string& Path() const { return path_; }
    bool Writable() const { return writable_; }
    // The text Save would write.
    std::string Text() const;

private:
    struct Line {
        std::string text;  // the line as read (without its end of line)
        std::string key;   // empty: not a setting (blank, comment, damage)
        std::string value;
        bool changed = false;
    };
    std::vector<Line> lines_;
    std::vector<std::string> notes_;
    std::string path_;
    bool writable_ = true;
    bool dirty_ = false;
    int Find(const std::string& key) const;
};

}  // namespace Files
