// The game's texts in English, one entry per text number. An entry is the entry mark and its
// text in double quotes; entries are numbered in file order, and the comment line before each
// gives its number. Texts that no built part of the game shows yet are empty.

// 0
//+ ""
// 1
//+ ""
// 2
//+ ""
// 3
//+ "Sessions"
// 4
//+ "Players"
// 5
//+ "Terrain"
// 6
//+ ""
// 7
//+ ""
// 8
//+ "Name"
// 9
//+ ""
// 10
//+ ""
// 11
//+ ""
// 12
//+ "New"
// 13
//+ "Join"
// 14
//+ ""
// 15
//+ ""
// 16
//+ "Delete"
// 17
//+ "Prev"
// 18
//+ "Next"
// 19
//+ "Choose the map of the network game"
// 20
//+ ""
// 21
//+ ""
// 22
//+ ""
// 23
//+ ""
// 24
//+ ""
// 25
//+ ""
// 26
//+ ""
// 27
//+ ""
// 28
//+ ""
// 29
//+ ""
// 30
//+ ""
// 31
//+ ""
// 32
//+ "Help"
// 33
//+ ""
// 34
//+ ""
// 35
//+ "COM1"
// 36
//+ "COM2"
// 37
//+ "COM3"
// 38
//+ "COM4"
// 39
//+ "9600"
// 40
//+ "19200"
// 41
//+ "38400"
// 42
//+ "57600"
// 43
//+ "115200"
// 44
//+ "Port"
// 45
//+ "Speed"
// 46
//+ ""
// 47
//+ "Address of the host (empty: search the network)"
// 48
//+ "Network Game"
// 49
//+ "Connection"
// 50
//+ ""
// 51
//+ "IPX"
// 52
//+ "Internet TCP/IP"
// 53
//+ ""
// 54
//+ "Serial link"
// 55
//+ ""
// 56
//+ ""
// 57
//+ ""
// 58
//+ "OK"
// 59
//+ "Cancel"
// 60
//+ ""
// 61
//+ "Unknown"
// 62
//+ ""
// 63
//+ "%s is ready: waiting for the others"
// 64
//+ ""
// 65
//+ ""
// 66
//+ ""
// 67
//+ ""
// 68
//+ ""
// 69
//+ ""
// 70
//+ ""
// 71
//+ ""
// 72
//+ ""
// 73
//+ ""
// 74
//+ ""
// 75
//+ ""
// 76
//+ ""
// 77
//+ "Network Sessions"
// 78
//+ ""
// 79
//+ ""
// 80
//+ "Laser"
// 81
//+ "Psycho"
// 82
//+ "Pyro"
// 83
//+ "Tough"
// 84
//+ "Sniper"
// 85
//+ "Explosives Expert"
// 86
//+ "Spy"
// 87
//+ "Engineer"
// 88
//+ "Construction Robot"
// 89
//+ "Hummer"
// 90
//+ "Mobile Radar"
// 91
//+ "Shock Vehicle"
// 92
//+ "Disrupter"
// 93
//+ "Cruiser"
// 94
//+ "Destroyer"
// 95
//+ "Battlecruiser"
// 96
//+ "Scout"
// 97
//+ "Stealth"
// 98
//+ "Fighter"
// 99
//+ "Heavy Tank"
// 100
//+ "Light Tank"
// 101
//+ "Medium Tank"
// 102
//+ "Mortar Tank"
// 103
//+ "Attack Copter"
// 104
//+ "Bug"
// 105
//+ "Bomber Copter"
// 106
//+ "Wasp"
// 107
//+ "Mobile Missile"
// 108
//+ "Gunboat"
// 109
//+ "APC"
// 110
//+ "Missile Ship"
// 111
//+ "Radar"
// 112
//+ "Weapons Factory"
// 113
//+ "Air Hangar"
// 114
//+ "Robot Factory"
// 115
//+ "Teleporter"
// 116
//+ "Bunker"
// 117
//+ "Research Facility"
// 118
//+ "Refinery"
// 119
//+ "Force Generator"
// 120
//+ "Shipyard"
// 121
//+ "Anti Tank Gun"
// 122
//+ "Anti Missile Gun"
// 123
//+ "Heavy Gun"
// 124
//+ "Anti Air Gun"
// 125
//+ "Mine"
// 126
//+ "Deep Mine"
// 127
//+ "Store"
// 128
//+ "Attack Copter Debris"
// 129
//+ "Bomber Copter Debris"
// 130
//+ "Prison"
// 131
//+ "POW Camp"
// 132
//+ "Comms Tower"
// 133
//+ "Intelligence"
// 134
//+ "Interrogation"
// 135
//+ "Vault"
// 136
//+ "Manufacture Facility"
// 137
//+ "Viper HQ"
// 138
//+ "Senate"
// 139
//+ "Command Centre"
// 140
//+ "Tech Centre"
// 141
//+ "Weather Centre"
// 142
//+ "Wall Tower"
// 143
//+ "Defence Tower"
// 144
//+ "Gun Tower"
// 145
//+ "Wall"
// 146
//+ ""
// 147
//+ "Bridge"
// 148
//+ "Laser"
// 149
//+ "Psycho"
// 150
//+ "Pyro"
// 151
//+ "Tough"
// 152
//+ "Sniper"
// 153
//+ "Ex. Expert"
// 154
//+ "Spy"
// 155
//+ "Engineer"
// 156
//+ "Constructor"
// 157
//+ "Hummer"
// 158
//+ "M. Radar"
// 159
//+ "Shock"
// 160
//+ "Disrupter"
// 161
//+ "Cruiser"
// 162
//+ "Destroyer"
// 163
//+ "B.Cruiser"
// 164
//+ "Scout"
// 165
//+ "Stealth"
// 166
//+ "Fighter"
// 167
//+ "Heavy Tank"
// 168
//+ "Light Tank"
// 169
//+ "Medium Tank"
// 170
//+ "Mortar Tank"
// 171
//+ "A. Copter"
// 172
//+ "Wasp"
// 173
//+ "B. Copter"
// 174
//+ "M. Missile"
// 175
//+ "Gunboat"
// 176
//+ "APC"
// 177
//+ "M. Ship"
// 178
//+ "Radar"
// 179
//+ "Weapons Fac."
// 180
//+ "Robot Fac."
// 181
//+ "Air Hangar"
// 182
//+ "Teleporter"
// 183
//+ "Bunker"
// 184
//+ "Research"
// 185
//+ "Refinery"
// 186
//+ "Force Gen."
// 187
//+ "Shipyard"
// 188
//+ "AT Gun"
// 189
//+ "AM Gun"
// 190
//+ "Heavy Gun"
// 191
//+ "AA Gun"
// 192
//+ "Mine"
// 193
//+ "Deep Mine"
// 194
//+ "Store"
// 195
//+ "Debris"
// 196
//+ "Debris"
// 197
//+ "Prison"
// 198
//+ "POW Camp"
// 199
//+ "Comms"
// 200
//+ "Intel."
// 201
//+ "Interrog."
// 202
//+ "Vault"
// 203
//+ "Manufacture"
// 204
//+ "Viper HQ"
// 205
//+ "Senate"
// 206
//+ "Command"
// 207
//+ "Tech"
// 208
//+ "Weather"
// 209
//+ "Wall Tower"
// 210
//+ "Def. Tower"
// 211
//+ "Gun Tower"
// 212
//+ "Wall"
// 213
//+ ""
// 214
//+ "Bridge"
// 215
//+ ""
// 216
//+ ""
// 217
//+ ""
// 218
//+ ""
// 219
//+ ""
// 220
//+ ""
// 221
//+ ""
// 222
//+ ""
// 223
//+ ""
// 224
//+ ""
// 225
//+ ""
// 226
//+ ""
// 227
//+ "Game Menu"
// 228
//+ ""
// 229
//+ ""
// 230
//+ ""
// 231
//+ "Off"
// 232
//+ "On"
// 233
//+ ""
// 234
//+ ""
// 235
//+ "Credits"
// 236
//+ "Construction complete"
// 237
//+ "Teleporter charged"
// 238
//+ ""
// 239
//+ "Upgrade complete"
// 240
//+ "Territory taken"
// 241
//+ "Flag raised"
// 242
//+ "Cannot build there"
// 243
//+ ""
// 244
//+ "Sold"
// 245
//+ "Unit under attack"
// 246
//+ "Flag under attack"
// 247
//+ "Building under attack"
// 248
//+ ""
// 249
//+ ""
// 250
//+ ""
// 251
//+ ""
// 252
//+ ""
// 253
//+ ""
// 254
//+ ""
// 255
//+ ""
// 256
//+ ""
// 257
//+ ""
// 258
//+ ""
// 259
//+ ""
// 260
//+ ""
// 261
//+ ""
// 262
//+ ""
// 263
//+ ""
// 264
//+ "Quit"
// 265
//+ "Campaign"
// 266
//+ "Multiplayer"
// 267
//+ ""
// 268
//+ "Options"
// 269
//+ ""
// 270
//+ "Main Menu"
// 271
//+ ""
// 272
//+ ""
// 273
//+ "Load this saved game? A game in progress is lost."
// 274
//+ "Desert"
// 275
//+ "Forest"
// 276
//+ "Volcanic"
// 277
//+ "Snow"
// 278
//+ "Jungle"
// 279
//+ "Outland"
// 280
//+ ""
// 281
//+ "Paused"
// 282
//+ ""
// 283
//+ ""
// 284
//+ ""
// 285
//+ ""
// 286
//+ ""
// 287
//+ ""
// 288
//+ "No"
// 289
//+ ""
// 290
//+ ""
// 291
//+ ""
// 292
//+ "Skirmish"
// 293
//+ ""
// 294
//+ ""
// 295
//+ ""
// 296
//+ ""
// 297
//+ "Objectives"
// 298
//+ ""
// 299
//+ "Are you sure?"
// 300
//+ "Main Menu"
// 301
//+ "Desktop"
// 302
//+ ""
// 303
//+ "Do you really want to quit?"
// 304
//+ ""
// 305
//+ ""
// 306
//+ "Delete the saved game "
// 307
//+ ""
// 308
//+ "Level details"
// 309
//+ "High Scores"
// 310
//+ "Type your name:"
// 311
//+ ""
// 312
//+ "Replace the existing profile: "
// 313
//+ "Delete the profile '"
// 314
//+ "Name"
// 315
//+ "The profile could not be deleted."
// 316
//+ "Progress"
// 317
//+ "Bullet"
// 318
//+ "Tracer"
// 319
//+ "Shell"
// 320
//+ "Heavy Shell"
// 321
//+ "Mortar Round"
// 322
//+ "Rocket"
// 323
//+ "Missile"
// 324
//+ "Large Missile"
// 325
//+ "Anti Air Missile"
// 326
//+ "Torpedo"
// 327
//+ "Bomb"
// 328
//+ "Laser"
// 329
//+ "Pulse Laser"
// 330
//+ "Flame"
// 331
//+ "Plasma Bolt"
// 332
//+ "Shock Wave"
// 333
//+ "Disruptor Beam"
// 334
//+ "Sniper Round"
// 335
//+ "Grenade"
// 336
//+ "Mine"
// 337
//+ "Depth Charge"
// 338
//+ "Cannon Ball"
// 339
//+ "Energy Ball"
// 340
//+ "Restart this level from the beginning?"
// 341
//+ ""
// 342
//+ "Statistics"
// 343
//+ ""
// 344
//+ ""
// 345
//+ ""
// 346
//+ ""
// 347
//+ "Buildings"
// 348
//+ "Defences"
// 349
//+ "Aircraft"
// 350
//+ "Ships"
// 351
//+ "Vehicles"
// 352
//+ "Infantry"
// 353
//+ "Territory Flag"
// 354
//+ "Straight"
// 355
//+ "Ballistic"
// 356
//+ "Homing"
// 357
//+ "Dropped"
// 358
//+ "Underwater"
// 359
//+ "Beam"
// 360
//+ "None"
// 361
//+ "Smoke"
// 362
//+ "Fire"
// 363
//+ "Vapour"
// 364
//+ "Sparks"
// 365
//+ "Dust"
// 366
//+ "Steam"
// 367
//+ "Glow"
// 368
//+ "Bubbles"
// 369
//+ "Long Smoke"
// 370
//+ ""
// 371
//+ ""
// 372
//+ ""
// 373
//+ ""
// 374
//+ ""
// 375
//+ ""
// 376
//+ ""
// 377
//+ ""
// 378
//+ ""
// 379
//+ "Terrain on or off"
// 380
//+ "Territories filled or outlined"
// 381
//+ "Units and buildings on or off"
// 382
//+ ""
// 383
//+ ""
// 384
//+ ""
// 385
//+ ""
// 386
//+ ""
// 387
//+ ""
// 388
//+ ""
// 389
//+ ""
// 390
//+ ""
// 391
//+ ""
// 392
//+ ""
// 393
//+ ""
// 394
//+ ""
// 395
//+ ""
// 396
//+ ""
// 397
//+ ""
// 398
//+ ""
// 399
//+ ""
// 400
//+ ""
// 401
//+ ""
// 402
//+ "Controls"
// 403
//+ "Sound"
// 404
//+ "Graphics"
// 405
//+ "Sound effects"
// 406
//+ "Speech"
// 407
//+ "Music"
// 408
//+ "Graphic Options"
// 409
//+ "Sound Options"
// 410
//+ "Control Options"
// 411
//+ "Not ready"
// 412
//+ "Conquest"
// 413
//+ "Territories"
// 414
//+ "Command centres"
// 415
//+ "Timed game"
// 416
//+ ""
// 417
//+ "Heroes"
// 418
//+ ""
// 419
//+ "Closed"
// 420
//+ ""
// 421
//+ "Human"
// 422
//+ "Computer"
// 423
//+ "N/A"
// 424
//+ "Resolution"
// 425
//+ "Master volume"
// 426
//+ "Easy"
// 427
//+ ""
// 428
//+ ""
// 429
//+ "Normal"
// 430
//+ ""
// 431
//+ "Hard"
// 432
//+ "Detail textures"
// 433
//+ "Reflections"
// 434
//+ "Shadows"
// 435
//+ "Detail level"
// 436
//+ "8-bit"
// 437
//+ "16-bit"
// 438
//+ "32-bit"
// 439
//+ "Screen format"
// 440
//+ "Texture format"
// 441
//+ ""
// 442
//+ "Camera turn speed"
// 443
//+ "Camera pitch speed"
// 444
//+ "Zoom step"
// 445
//+ ""
// 446
//+ ""
// 447
//+ ""
// 448
//+ ""
// 449
//+ ""
// 450
//+ ""
// 451
//+ "Level"
// 452
//+ "Game type"
// 453
//+ "Send"
// 454
//+ "Start credits"
// 455
//+ "Unit limit"
// 456
//+ "Tech level"
// 457
//+ "Players"
// 458
//+ ""
// 459
//+ ""
// 460
//+ ""
// 461
//+ "Difficulty"
// 462
//+ "Level reached"
// 463
//+ "Missions played"
// 464
//+ "Objectives"
// 465
//+ "Level"
// 466
//+ "Version"
// 467
//+ "Size"
// 468
//+ "Player"
// 469
//+ "min"
// 470
//+ "sec"
// 471
//+ "Comment"
// 472
//+ "Next Mission"
// 473
//+ "Buildings"
// 474
//+ "Peak credits"
// 475
//+ "Units"
// 476
//+ "You"
// 477
//+ "Opponent"
// 478
//+ ""
// 479
//+ "Map"
// 480
//+ ""
// 481
//+ "Minutes"
// 482
//+ ""
// 483
//+ ""
// 484
//+ ""
// 485
//+ ""
// 486
//+ "Statistics"
// 487
//+ ""
// 488
//+ ""
// 489
//+ ""
// 490
//+ "Nearest Command Centre"
// 491
//+ "Nearest Construction Robot"
// 492
//+ "Nearest Engineer"
// 493
//+ "Nearest ship"
// 494
//+ "Nearest aircraft"
// 495
//+ "Nearest ground unit"
// 496
//+ "Next nearest"
// 497
//+ "Previous nearest"
// 498
//+ ""
// 499
//+ ""
// 500
//+ ""
// 501
//+ ""
// 502
//+ ""
// 503
//+ ""
// 504
//+ "Messages"
// 505
//+ "Objectives"
// 506
//+ ""
// 507
//+ "Units"
// 508
//+ "Tech level"
// 509
//+ "Territories"
// 510
//+ "Armour research"
// 511
//+ "Speed research"
// 512
//+ "Weapon research"
// 513
//+ "Building armour research"
// 514
//+ "High score"
// 515
//+ "Score"
// 516
//+ ""
// 517
//+ ""
// 518
//+ "Your best"
// 519
//+ ""
// 520
//+ "Panel"
// 521
//+ "Text"
// 522
//+ ""
// 523
//+ ""
// 524
//+ "Select a Mission"
// 525
//+ "Choose a Profile"
// 526
//+ "Leave the game for the main menu or the desktop?"
// 527
//+ "Quit to the main menu?"
// 528
//+ "Quit to the desktop?"
// 529
//+ "%s is ready"
// 530
//+ "Time left"
// 531
//+ "No profiles yet:"
// 532
//+ "choose New to make one."
// 533
//+ "Objective complete"
// 534
//+ "Objective not complete"
// 535
//+ "Apply"
// 536
//+ "The enemy holds the field, for now."
// 537
//+ "Regroup and try again."
// 538
//+ "A hard lesson, Commander."
// 539
//+ "Headquarters expects better."
// 540
//+ "The troops await new orders."
// 541
//+ "Study the ground and strike again."
// 542
//+ "This battle is lost, not the war."
// 543
//+ "Retreat is not defeat."
// 544
//+ "The enemy was ready this time."
// 545
//+ "Mission failed."
// 546
//+ "A fine victory, Commander."
// 547
//+ "The enemy will remember this day."
// 548
//+ "Textbook tactics."
// 549
//+ "Headquarters sends its congratulations."
// 550
//+ "Not a moment too soon."
// 551
//+ "The sector is ours."
// 552
//+ "Well fought, the troops are proud."
// 553
//+ "A victory for the history books."
// 554
//+ "They never saw it coming."
// 555
//+ "Mission accomplished."
// 556
//+ ""
// 557
//+ ""
// 558
//+ ""
// 559
//+ ""
// 560
//+ ""
// 561
//+ ""
// 562
//+ ""
// 563
//+ ""
// 564
//+ ""
// 565
//+ ""
// 566
//+ ""
// 567
//+ ""
// 568
//+ ""
// 569
//+ ""
// 570
//+ ""
// 571
//+ ""
// 572
//+ ""
// 573
//+ ""
// 574
//+ ""
// 575
//+ ""
// 576
//+ "Profiles"
// 577
//+ ""
// 578
//+ "Refresh"
// 579
//+ "Game time"
// 580
//+ "Ambient"
// 581
//+ "Scroll speed"
// 582
//+ "Minimise"
// 583
//+ "Pin the panel"
// 584
//+ "Gamma"
// 585
//+ "Defaults"
// 586
//+ "Quit Game"
// 587
//+ "Restart Level"
// 588
//+ "Resume Game"
// 589
//+ "R"
// 590
//+ "G"
// 591
//+ "B"
// 592
//+ "A"
// 593
//+ "The Command Centre is the heart of a base. It builds construction robots and holds the credits of the player."
// 594
//+ "Every other building needs a Command Centre nearby: build it first and guard it well."
// 595
//+ "Losing the last Command Centre usually loses the game."
// 596
//+ "Select it and choose a robot to build from the command panel."
// 597
//+ "The Radar shows the land around it on the map and reveals enemies that come near."
// 598
//+ "Several radars together cover a wide area of the map."
// 599
//+ "The Research Facility raises the tech level, unlocking better units and buildings."
// 600
//+ "Research takes credits and time; keep the facility safe while it works."
// 601
//+ "The Teleporter sends units in a moment to another teleporter of the same player."
// 602
//+ "The Robot Factory builds infantry: soldiers, specialists and spies."
// 603
//+ "The Weapons Factory builds tanks and the other ground vehicles."
// 604
//+ "The Air Hangar builds helicopters and aircraft and repairs them when they land."
// 605
//+ "The Shipyard builds boats and ships."
// 606
//+ "It must stand at the water's edge, with room for the ships to leave."
// 607
//+ "Ships can only reach the sea and wide rivers."
// 608
//+ "The Store keeps the resources that the refineries gather."
// 609
//+ "The Refinery turns gathered resources into credits."
// 610
//+ "The Force Generator protects the buildings near it with a shield."
// 611
//+ "The Weather Centre can change the weather over the map."
// 612
//+ "Rain and snow slow ground units and hide them from sight."
// 613
//+ "Storms ground aircraft for as long as they last."
// 614
//+ "Fog shortens the view of every unit."
// 615
//+ "A changed weather lasts for a while, then clears."
// 616
//+ "The Weather Centre needs a high tech level."
// 617
//+ "The Bunker shelters infantry, who fire from inside it."
// 618
//+ "Soldiers in a bunker are hard to hit: use heavy guns or mortars against it."
// 619
//+ "The Defence Tower fires on enemy ground units that come into range."
// 620
//+ "The Gun Tower is a strong tower that fires on ground units and aircraft."
// 621
//+ ""
// 622
//+ "The Anti Tank Gun fires heavy shells that pierce armour."
// 623
//+ "The Anti Air Gun fires only at aircraft."
// 624
//+ "The Heavy Gun reaches far and hits hard, but turns slowly."
// 625
//+ "The Anti Missile Gun shoots down missiles in flight."
// 626
//+ "The Psycho is a fast and brave soldier who fights at close range."
// 627
//+ "The Pyro burns enemy infantry and buildings with his flame thrower."
// 628
//+ "The Tough carries a heavy gun and takes a lot of punishment."
// 629
//+ "The Sniper kills infantry from far away."
// 630
//+ "He is weak against vehicles: keep him behind the front."
// 631
//+ "The Laser trooper fires a laser rifle that hits at once."
// 632
//+ "The Construction Robot builds every building. Select it, choose a building and place it on the map."
// 633
//+ "The Engineer repairs vehicles and buildings."
// 634
//+ "He can also capture enemy buildings that are badly damaged."
// 635
//+ "The Explosives Expert lays charges against buildings and bridges."
// 636
//+ "Charges go off after a short time: move him away before they do."
// 637
//+ "He can clear mines."
// 638
//+ "He is weak in a fight: escort him."
// 639
//+ "The Spy is cloaked: enemy units do not see him unless they come very close."
// 640
//+ "He fires a laser like a laser trooper, but he is no soldier."
// 641
//+ "His beam infects an enemy building with a virus."
// 642
//+ "An infected building does not work while the virus lasts."
// 643
//+ "The virus wears off after a while and the building works again."
// 644
//+ "What the spy sees is shown to his owner."
// 645
//+ "Use him to look into the enemy base before an attack."
// 646
//+ "Infect factories to stop an enemy from building."
// 647
//+ "Infect a Radar to blind the enemy."
// 648
//+ "Keep him away from enemy infantry, who find him at close range."
// 649
//+ "The Hummer is a fast, lightly armed scout car."
// 650
//+ "The Light Tank is quick and cheap, good against infantry."
// 651
//+ "The Medium Tank is the backbone of an army: armour and firepower in balance."
// 652
//+ "The Heavy Tank is slow, well armoured and hits very hard."
// 653
//+ "The Mortar Tank fires over obstacles at targets far away."
// 654
//+ "The Mobile Missile launcher fires guided missiles at long range."
// 655
//+ "The APC carries infantry safely across the battlefield."
// 656
//+ "The Mobile Radar reveals the land and the units around it."
// 657
//+ "It has no weapon: keep it behind your army."
// 658
//+ "The Disrupter stops enemy vehicles and buildings for a while."
// 659
//+ "The Shock Vehicle stuns the units around it with an electric blast."
// 660
//+ "The Scout helicopter is fast and sees far."
// 661
//+ "It has only a light gun."
// 662
//+ "The Attack Copter fires rockets at ground units."
// 663
//+ "It is weak against anti-air guns."
// 664
//+ "The Transport Copter carries infantry and small vehicles by air."
// 665
//+ "Load units by moving them onto it; unload them at their destination."
// 666
//+ "It has no weapon."
// 667
//+ "The Wasp is a small, fast attack aircraft."
// 668
//+ "It is hard to hit but lightly armoured."
// 669
//+ "The Stealth bomber cannot be seen by enemy radar."
// 670
//+ "It drops bombs on ground targets."
// 671
//+ "It returns to its hangar to rearm."
// 672
//+ "Anti-air guns still see it when it comes close."
// 673
//+ "The Fighter hunts enemy aircraft."
// 674
//+ "It cannot attack ground units."
// 675
//+ "The Gunboat is a small, fast patrol boat."
// 676
//+ "The Destroyer hunts boats and fires on the shore."
// 677
//+ "The Cruiser is a large warship with strong guns."
// 678
//+ "It can bombard buildings near the shore."
// 679
//+ "It is slow to turn."
// 680
//+ "It defends itself against aircraft."
// 681
//+ "Protect it from enemy submarines and missiles."
// 682
//+ "The Missile Ship fires long-range missiles at targets on land."
// 683
//+ "It is weak at close range."
// 684
//+ "The Battlecruiser is the strongest ship: heavy guns and heavy armour."
// 685
//+ "Score"
// 686
//+ "Units"
// 687
//+ "Killed"
// 688
//+ "Own"
// 689
//+ "Peak"
// 690
//+ "Credits"
// 691
//+ ""
// 692
//+ "Winner"
// 693
//+ "Out at %02d:%02d"
// 694
//+ ""
// 695
//+ ""
// 696
//+ "Particles"
// 697
//+ "Force effects"
// 698
//+ "Anti-aliasing"
// 699
//+ "Mip-mapping"
// 700
//+ "Vsync"
// 701
//+ "Loading"
// 702
//+ ""
// 703
//+ ""
// 704
//+ "Unit limit reached"
// 705
//+ ""
// 706
//+ ""
// 707
//+ ""
// 708
//+ ""
// 709
//+ ""
// 710
//+ ""
// 711
//+ ""
// 712
//+ ""
// 713
//+ "Capture a territory's flag to earn its income."
// 714
//+ "Each territory you hold adds to your credits over time."
// 715
//+ "Guard your flags: a lost flag takes its income with it."
// 716
//+ "Research raises your tech level and opens new units."
// 717
//+ "Factories repair and upgrade the units beside them."
// 718
//+ "Group units with Ctrl and a number; call them back with the number."
// 719
//+ ""
// 720
//+ "Helicopters carry troops across water and mountains."
// 721
//+ ""
// 722
//+ "Engineers repair bridges and buildings in the field."
// 723
//+ "Scouts reveal the map ahead of an attack."
// 724
//+ ""
// 725
//+ "Press the pause key to stop the game at any time."
// 726
//+ "A timed game is won by the highest score when the time runs out."
// 727
//+ "Build anti-aircraft guns before the enemy's planes arrive."
// 728
//+ "Player"
// 729
//+ ""
// 730
//+ ""
// 731
//+ "Set every option back to its default."
// 732
//+ ""
// 733
//+ "Saving"
// 734
//+ "Deselect after order"
// 735
//+ "Load Game"
// 736
//+ "Load"
// 737
//+ "Back"
// 738
//+ "Please type another name."
// 739
//+ "The host did not send its game set-up. Please choose a session again."
