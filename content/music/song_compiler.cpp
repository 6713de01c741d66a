/*
 * Reads a song's text, synthesises the sound of each instrument and puts it both into the module
 * and into a separate list of sounds. Patch i belongs to instrument i, so the two lists must keep
 * the same order.
 */
#include "song_compiler.h"

#include <fstream>
#include <sstream>

#include "synth.h"

CompiledSong compileSong(SongSource source) {
    CompiledSong song{std::move(source.module), {}};
    for (size_t i = 0; i < song.module.instruments.size(); ++i) {
        SynthSound sound = synthesise(source.patches[i]);
        XmSample& sample = song.module.instruments[i].samples.front();
        // This is a copy, because the same samples are moved into song.sounds at the end of the
        // loop body.
        sample.data = sound.samples;
        if (sample.loop != XmLoop::none) {
            sample.loopStart = sound.loopStart;
            sample.loopLength = sound.loopLength;
        }
        song.sounds.push_back(std::move(sound.samples));
    }
    return song;
}

bool compileSongFile(const std::string& path, CompiledSong* song, std::vector<std::string>* errors) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        errors->push_back(path + ": cannot read the song");
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    SongReading reading = readSong(text.str(), path);
    if (!reading.errors.empty()) {
        *errors = std::move(reading.errors);
        // *song is left as it was.
        return false;
    }
    *song = compileSong(std::move(reading.song));
    return true;
}
