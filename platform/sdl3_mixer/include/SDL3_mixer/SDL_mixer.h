/* SDL3_mixer 3.2: the subset of its interface that the engine calls, with the
   library's names, types and behaviour. SDL does the mixing and resampling:
   each track is one SDL audio stream bound to the mixer's playback device.
   Linking the real library in place of this folder changes nothing else. */
#ifndef SDL_MIXER_H_
#define SDL_MIXER_H_

#include <SDL3/SDL.h>

#include <SDL3/SDL_begin_code.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A mixer on one opened playback device. */
typedef struct MIX_Mixer MIX_Mixer;
/* One voice of a mixer: plays one MIX_Audio at a time. */
typedef struct MIX_Track MIX_Track;
/* Loaded sound data, decoded at load or while playing; shared by tracks. */
typedef struct MIX_Audio MIX_Audio;

/* MIX_PlayTrack options: how many times to play the data again after its
   end (-1 for ever, 0 by default), and a fade-in from silence. */
#define MIX_PROP_PLAY_LOOPS_NUMBER "SDL_mixer.play.loops"
#define MIX_PROP_PLAY_FADE_IN_MILLISECONDS_NUMBER "SDL_mixer.play.fade_in_milliseconds"

/* Initialises the library; calls nest, each one paired with MIX_Quit. */
extern SDL_DECLSPEC bool SDLCALL MIX_Init(void);
/* Ends the outermost MIX_Init: destroys every mixer, track and audio left. */
extern SDL_DECLSPEC void SDLCALL MIX_Quit(void);

/* Opens a playback device (SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK for the default)
   in the given format, or its preferred one when spec is NULL; starts SDL's
   audio subsystem itself. NULL on failure. */
extern SDL_DECLSPEC MIX_Mixer * SDLCALL MIX_CreateMixerDevice(SDL_AudioDeviceID devid, const SDL_AudioSpec *spec);
/* Destroys the mixer's tracks and closes its device. */
extern SDL_DECLSPEC void SDLCALL MIX_DestroyMixer(MIX_Mixer *mixer);
/* The format the mixer's device plays. */
extern SDL_DECLSPEC bool SDLCALL MIX_GetMixerFormat(MIX_Mixer *mixer, SDL_AudioSpec *spec);
/* Gain of everything the mixer plays; 1 is unchanged, 0 silence, negative
   values count as 0. */
extern SDL_DECLSPEC bool SDLCALL MIX_SetMixerGain(MIX_Mixer *mixer, float gain);
extern SDL_DECLSPEC float SDLCALL MIX_GetMixerGain(MIX_Mixer *mixer);

/* Loads a sound file (WAV, OGG Vorbis, MP3, FLAC, ...). With predecode the
   whole file is decoded now; otherwise it is kept encoded and decoded while
   playing. mixer may be NULL. The caller owns the result. */
extern SDL_DECLSPEC MIX_Audio * SDLCALL MIX_LoadAudio(MIX_Mixer *mixer, const char *path, bool predecode);
/* Copies datalen bytes of raw samples in the given format. */
extern SDL_DECLSPEC MIX_Audio * SDLCALL MIX_LoadRawAudio(MIX_Mixer *mixer, const void *data, size_t datalen, const SDL_AudioSpec *spec);
/* Releases the caller's reference; tracks still playing the audio keep it
   until they let go of it. */
extern SDL_DECLSPEC void SDLCALL MIX_DestroyAudio(MIX_Audio *audio);
/* Length in sample frames of the audio's own rate; -1 on failure. */
extern SDL_DECLSPEC Sint64 SDLCALL MIX_GetAudioDuration(MIX_Audio *audio);

/* A new stopped track with no audio, gain 1 and no tags. */
extern SDL_DECLSPEC MIX_Track * SDLCALL MIX_CreateTrack(MIX_Mixer *mixer);
extern SDL_DECLSPEC void SDLCALL MIX_DestroyTrack(MIX_Track *track);
/* Adds a tag to the track; tags name groups of tracks for MIX_SetTagGain. */
extern SDL_DECLSPEC bool SDLCALL MIX_TagTrack(MIX_Track *track, const char *tag);
/* Sets the gain of the mixer's tracks that carry the tag now; tracks tagged
   later keep their own. */
extern SDL_DECLSPEC bool SDLCALL MIX_SetTagGain(MIX_Mixer *mixer, const char *tag, float gain);
extern SDL_DECLSPEC float SDLCALL MIX_GetTrackGain(MIX_Track *track);

/* Gives the track its input (NULL for none); a track that was playing
   stops. The track holds a reference to the audio. */
extern SDL_DECLSPEC bool SDLCALL MIX_SetTrackAudio(MIX_Track *track, MIX_Audio *audio);
/* Plays the track's audio from its start, restarting it if it plays;
   options 0 means once, without a fade. */
extern SDL_DECLSPEC bool SDLCALL MIX_PlayTrack(MIX_Track *track, SDL_PropertiesID options);
/* Stops the track at once, or fades it to silence over fade_out_frames
   frames (of the audio's rate) when that is above 0, then stops it. */
extern SDL_DECLSPEC bool SDLCALL MIX_StopTrack(MIX_Track *track, Sint64 fade_out_frames);
/* Whether the track plays now, a fade-out included; follows the audio
   thread, so a track ends by itself. */
extern SDL_DECLSPEC bool SDLCALL MIX_TrackPlaying(MIX_Track *track);
/* Milliseconds as sample frames of the track's audio; -1 for a track without
   audio or a negative time. */
extern SDL_DECLSPEC Sint64 SDLCALL MIX_TrackMSToFrames(MIX_Track *track, Sint64 ms);

#ifdef __cplusplus
}
#endif
#include <SDL3/SDL_close_code.h>

#endif /* SDL_MIXER_H_ */
