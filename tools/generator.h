// The asset generator's writers, one per kind of asset. Each writes its files
// into the data directory and returns 1, or reports on stderr and returns 0.
#pragma once
#include <string>

int writefonts(const std::string &dir);
int writemissions(const std::string &dir);
int writemaps(const std::string &dir);
int writelauncherpicture(const std::string &dir);
int writemodels(const std::string &dir);
// The client's ".rgb" pictures.
int writepictures(const std::string &dir);
// One ".ttx" skin per sphere label the maps already written name.
int writesphereskins(const std::string &dir);
int writeforceproject(const std::string &dir);
int writesounds(const std::string &dir);
int writemovies(const std::string &dir);
int writemusic(const std::string &dir);
// The attract demo "DEMO1.DGZ" with its script "DEMO1.SCR"; needs the maps.
int writedemos(const std::string &dir);
int writefrontendpictures(const std::string &dir);
// "zorna.ini" as the launcher saves its defaults.
int writesettings(const std::string &dir);
